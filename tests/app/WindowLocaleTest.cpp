// What the Qt window takes from the system's regional settings for Identify Tracer.

#include "QtWindowRig.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The window shows numbers with the decimal separator of the system's regional settings; the
// test puts a fixed one in its place before start-up.
TEST(WindowIdentify, TheBatteryFigureUsesTheSystemsDecimalSeparator) {
    QtWindowRig rig("healthy");
    EXPECT_EQ(rig.station().SystemDecimalSeparator,
              QLocale::system().decimalPoint().toStdString());
    rig.station().SystemDecimalSeparator = ",";
    rig.window.load();

    rig.button(Button::IdentifyTracer)->click();

    const QString shown = rig.window.findChild<QPlainTextEdit*>("txtStatus")->toPlainText();
    EXPECT_TRUE(QRegularExpression("\nBattery Remaining: [0-9]+,[0-9] %\n")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
}
