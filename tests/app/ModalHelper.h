#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog once its own event loop shows it, so that a test can drive a
// real message box or file dialog. Should no dialog appear within about two seconds, every
// open dialog is rejected so that the test ends instead of waiting.
inline void OnNextModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
    QTimer::singleShot(10, [act, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            act(modal);
            return;
        }
        if (triesLeft > 0) {
            OnNextModal(act, triesLeft - 1);
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        }
    });
}
