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

    rig.button(Button::IdentifyTracer)->click();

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

    rig.button(Button::IdentifyTracer)->click();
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

    rig.button(Button::IdentifyTracer)->click();

    const QString shown = rig.window.findChild<QPlainTextEdit*>("txtStatus")->toPlainText();
    EXPECT_TRUE(QRegularExpression("\nBattery Remaining: [0-9]+,[0-9] %\n")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
}

// Exit clicked while Identify waits for a silent tracer: the port is closed, the program is told
// to end, and Identify sends nothing more and shows nothing more; while it waited, only Exit of
// the buttons was usable.
TEST(WindowIdentify, ExitDuringTheWaitsEndsItAtOnce) {
    WindowRig rig("empty-cradle");
    rig.window.load();
    double exitAt = -1.0;
    bool othersEnabled = true;
    rig.clock.schedule(1.0, [&] {
        exitAt = rig.clock.now();
        othersEnabled = rig.button(Button::TestTracer)->isEnabled() ||
                        rig.button(Button::IdentifyTracer)->isEnabled() ||
                        rig.button(Button::RestoreComm)->isEnabled();
        ASSERT_TRUE(rig.button(Button::Exit)->isEnabled());
        rig.button(Button::Exit)->click();
    });
    rig.button(Button::IdentifyTracer)->click();
    rig.clock.advance(20.0);

    ASSERT_GE(exitAt, 0.0);
    EXPECT_FALSE(othersEnabled);
    EXPECT_EQ(rig.endCalls, 1);
    EXPECT_EQ(rig.cradle.openHandles(), 0);
    for (const auto& w : rig.cradle.writes()) EXPECT_LT(w.time, exitAt);
    EXPECT_NE(rig.panel().text(TextBox::Result), "FAIL") << "Identify went on to its verdict";
    EXPECT_TRUE(rig.messages.empty());
}
