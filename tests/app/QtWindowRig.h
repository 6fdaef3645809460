#pragma once

#include "window/WindowRig.h"

#include "app/QtPanel.h"
#include "app/TracerWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

// The real Qt window on the simulated cradle in virtual time, offscreen and not shown unless a
// test shows it.
struct QtWindowRig : WindowRig {
    explicit QtWindowRig(const std::string& scenario = "healthy")
        : WindowRig(scenario), window(clock, localTime, cradle, folder.path()) {
        attach(window.panel());
    }

    void load() override { window.load(); }
    // QAbstractButton::click() does nothing on a disabled button, as the mouse does.
    void click(const std::string& control) override {
        if (auto* b = find<QAbstractButton>(control)) b->click();
    }
    bool enabled(const std::string& control) override {
        QWidget* w = find(control);
        return w && w->isEnabled();
    }
    std::string shown(const std::string& control) override {
        QString text;
        if (auto* box = find<QPlainTextEdit>(control)) text = box->toPlainText();
        return text.replace('\n', "\r\n").toStdString();
    }
    int shownLines(const std::string& control) override {
        auto* box = find<QPlainTextEdit>(control);
        return box ? box->blockCount() : 0;
    }
    Rgb resultBackground() override {
        auto* box = find<QPlainTextEdit>("txtResult");
        if (!box) return {};
        const QColor c = box->palette().color(QPalette::Base);
        return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue())};
    }
    bool progressShown() override {
        auto* bar = find<QProgressBar>("progressUpload");
        return bar && bar->isVisibleTo(&window);
    }
    std::string progressText() override {
        return progressShown() ? find<QProgressBar>("progressUpload")->text().toStdString() : "";
    }
    bool busyPointerShown() override { return QApplication::overrideCursor() != nullptr; }
    bool closeWindow() override {
        window.show();
        return window.close();
    }
    std::string focused() override {
        QWidget* focus = window.focusWidget();
        return focus ? focus->objectName().toStdString() : "";
    }
    void pressEnter() override {
        QWidget* focus = window.focusWidget();
        if (!focus) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focus, &release);
    }
    QtPanel& panel() override { return window.panel(); }
    Controller& controller() override { return window.controller(); }

    QPushButton* button(Button b) { return window.button(b); }

    // The window's control of that name; the test fails when there is none.
    template <typename T = QWidget>
    T* find(const std::string& name) {
        T* found = window.findChild<T*>(QString::fromStdString(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TracerWindow window;
};
