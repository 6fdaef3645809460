// Identify Tracer and Restore Comm reach their operations through the window's buttons.

#include "WindowRig.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(WindowIdentify, HealthyTracerIsIdentifiedOnGreen) {
    WindowRig rig("healthy");
    rig.window.load();
    rig.window.show();

    rig.button(Button::Stop)->click();

    EXPECT_EQ(rig.panel().text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(rig.panel().resultColour(), colours::Green);
    EXPECT_EQ(rig.window.findChild<QLineEdit*>("txtResult")->text(), "SUCCESS");
    const std::string serial = rig.station().header.Info.SerialNumber;
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(rig.window.findChild<QPlainTextEdit*>("txtSN")->toPlainText().toStdString(), serial);
    EXPECT_TRUE(rig.window.findChild<QPlainTextEdit*>("txtStatus")
                    ->toPlainText()
                    .startsWith("Tracer Identified.\n"));
}

TEST(WindowIdentify, SilentTracerFailsAndOffersRestoreCommWhichSucceedsWithTheOtherLead) {
    WindowRig rig("alt-lead-only");
    rig.window.load();

    rig.button(Button::Stop)->click();
    EXPECT_EQ(rig.panel().text(TextBox::Result), "FAIL");
    EXPECT_EQ(rig.panel().resultColour(), colours::Red);
    ASSERT_TRUE(rig.button(Button::RestoreComm)->isEnabled());

    rig.button(Button::RestoreComm)->click();
    EXPECT_EQ(rig.panel().text(TextBox::Status), "Communication restored successfully.");
    EXPECT_EQ(rig.panel().text(TextBox::Result), "SUCCESS");
    EXPECT_FALSE(rig.button(Button::RestoreComm)->isEnabled());
}

// The window shows numbers with the decimal separator of the system's regional settings; the
// test puts a fixed one in its place before start-up.
TEST(WindowIdentify, TheBatteryFigureUsesTheSystemsDecimalSeparator) {
    WindowRig rig("healthy");
    EXPECT_EQ(rig.station().SystemDecimalSeparator,
              QLocale::system().decimalPoint().toStdString());
    rig.station().SystemDecimalSeparator = ",";
    rig.window.load();

    rig.button(Button::Stop)->click();

    const QString shown = rig.window.findChild<QPlainTextEdit*>("txtStatus")->toPlainText();
    EXPECT_TRUE(QRegularExpression("\nBattery Remaining: [0-9]+,[0-9] %\n")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
}
