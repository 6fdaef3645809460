#pragma once

#include "base/Panel.h"

#include <map>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// The widgets of the window that the operations reach through the panel.
struct WindowControls {
    QWidget* window = nullptr;
    QPlainTextEdit* txtSN = nullptr;
    QPlainTextEdit* txtResult = nullptr;
    QPlainTextEdit* txtStatus = nullptr;
    std::map<Button, QPushButton*> buttons;
    QTimer* tmrTest = nullptr;
    QProgressBar* progress = nullptr;
};
