// Which texts both windows announce to a screen reader: each verdict set in the result box.

#include "base/VirtualClock.h"
#include "window/WindowPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A window panel that shows nothing and keeps what it announced.
class AnnouncingPanel : public WindowPanel {
public:
    explicit AnnouncingPanel(VirtualClock& clock)
        : WindowPanel(std::make_unique<VirtualTimerSource>(clock)) {}

    std::vector<std::string> announced;

    void setEnabled(Button, bool) override {}
    bool isEnabled(Button) const override { return true; }
    void setFocus(Button) override {}
    void repaint(TextBox) override {}
    void repaintAll() override {}
    void setBusyPointer(bool) override {}
    void showProgress(TransferPhase, long, long, std::optional<long>) override {}

private:
    void showText(TextBox, const std::string&) override {}
    void announceVerdict(const std::string& verdict) override { announced.push_back(verdict); }
    void showResultColour(Rgb) override {}
    MsgAnswer askOperator(const MessageRequest&) override { return MsgAnswer::Ok; }
    std::optional<std::string> chooseFileInDialog(const FileDialogRequest&) override {
        return std::nullopt;
    }
};

}  // namespace

TEST(VerdictAnnouncement, EachVerdictSetInTheResultBoxAndNothingElse) {
    VirtualClock clock;
    AnnouncingPanel panel(clock);
    panel.setText(TextBox::Status, "Tracer Identified.");
    panel.setText(TextBox::SN, "A1234567");
    panel.setText(TextBox::Result, "SUCCESS");
    panel.setText(TextBox::Result, "");  // the box whitened for the next operation
    panel.setText(TextBox::Result, "FAIL");
    panel.setText(TextBox::Result, "FAIL");  // the next operation's verdict, the same word
    EXPECT_EQ(panel.announced, (std::vector<std::string>{"SUCCESS", "FAIL", "FAIL"}));
}
