// The system's own message box and file-open dialog, owned by the window and answered as an
// operator does: another thread finds the dialog on the screen and presses its button.

#include "Win32WindowRig.h"

#include "win32/Win32CradleWindow.h"
#include "window/CradleControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <commdlg.h>

namespace {

// Finds a dialog of this process titled `title` once it shows, lets `act` work on it and
// remembers what its static texts said. Gives up after 30 s.
class DialogHand {
public:
    // `owner`: the window whose state is looked at while the dialog shows.
    DialogHand(std::wstring title, std::function<void(HWND)> act, HWND owner = nullptr)
        : ownerToWatch_(owner), thread_([this, title = std::move(title), act = std::move(act)] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (std::chrono::steady_clock::now() < end) {
                  if (HWND box = ::FindWindowW(L"#32770", title.c_str())) {
                      ownerEnabled_ = ::IsWindowEnabled(ownerToWatch_) != FALSE;
                      ::EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&texts_));
                      act(box);
                      found_ = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~DialogHand() {
        if (thread_.joinable()) thread_.join();
    }
    bool found() {
        if (thread_.joinable()) thread_.join();
        return found_;
    }
    // Whether the window given was enabled while the dialog showed (a modal dialog owned by it
    // disables it).
    bool ownerEnabled() const { return ownerEnabled_; }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    static BOOL CALLBACK CollectText(HWND child, LPARAM into) {
        wchar_t name[32]{};
        ::GetClassNameW(child, name, 32);
        if (std::wstring(name) == L"Static") {
            const std::string text = ShownText(child);
            if (!text.empty()) reinterpret_cast<std::vector<std::string>*>(into)->push_back(text);
        }
        return TRUE;
    }

    std::vector<std::string> texts_;
    HWND ownerToWatch_ = nullptr;
    bool ownerEnabled_ = true;
    std::atomic<bool> found_{false};
    std::thread thread_;
};

void Press(HWND dialog, int button) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(Win32Dialogs, TheNoInterfaceBoxIsOwnedByTheWindowAndAnsweredWithOk) {
    Win32WindowRig rig("no-interface");
    rig.panel().setMessageAnswerer({});
    DialogHand hand(L"No USB Interface Found", [](HWND box) { Press(box, IDOK); },
                    rig.window.handle());

    rig.window.load();

    ASSERT_TRUE(hand.found());
    EXPECT_FALSE(hand.ownerEnabled());
    EXPECT_TRUE(::IsWindowEnabled(rig.window.handle()));
    EXPECT_TRUE(Contains(hand.texts(), "No Caldrix USB Devices Detected!"));
    EXPECT_EQ(rig.shown("txtStatus"), "No Caldrix USB Devices Found!");
}

TEST(Win32Dialogs, TheBatteryQuestionsAnswerDecidesTheReset) {
    // The same tracer twice: "No" leaves the battery alone, "Yes" resets it.
    std::size_t writes[2] = {0, 0};
    for (int answer : {IDNO, IDYES}) {
        Win32WindowRig rig("reset");
        rig.window.load();
        rig.panel().setMessageAnswerer({});
        rig.cradle.clearRecord();
        DialogHand hand(L"Battery Change Inquiry", [answer](HWND box) { Press(box, answer); });

        rig.click("cmdStop");

        ASSERT_TRUE(hand.found());
        EXPECT_EQ(hand.texts().size(), 1u);
        EXPECT_NE(hand.texts().at(0).find("has Reset!  Was a new battery just installed?"),
                  std::string::npos);
        writes[answer == IDYES] = rig.cradle.writes().size();
    }
    EXPECT_GT(writes[1], writes[0]);
}

TEST(Win32Dialogs, TheFileDialogListsTheFilterStartsInTheFolderAndGivesTheChoice) {
    Win32WindowRig rig("needs-upgrade");
    const std::filesystem::path chosen = rig.folder.write("chosen.hex", ":00000001FF\r\n");
    std::wstring folderShown;
    std::string filterShown;
    DialogHand hand(L"Open", [&](HWND dialog) {
        wchar_t folder[MAX_PATH]{};
        ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        folderShown = folder;
        filterShown = ShownText(::GetDlgItem(dialog, cmb1));
        HWND name = ::GetDlgItem(dialog, cmb13);
        if (!name) name = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextW(name, chosen.filename().wstring().c_str());
        Press(dialog, IDOK);
    });
    FileDialogRequest request{"VANTO Firmware (*.hex*)", "*.hex",
                              rig.folder.path().generic_u8string() + "/*.hex"};

    const std::optional<std::string> file = rig.panel().chooseFile(request);

    ASSERT_TRUE(hand.found());
    EXPECT_EQ(filterShown, "VANTO Firmware (*.hex*)");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(folderShown), rig.folder.path()))
        << std::filesystem::path(folderShown).u8string();
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::u8path(*file), chosen));
}

TEST(Win32Dialogs, CancellingTheFileDialogChoosesNothing) {
    Win32WindowRig rig;
    DialogHand hand(L"Open", [](HWND dialog) { Press(dialog, IDCANCEL); });

    EXPECT_EQ(rig.panel().chooseFile({"VANTO Firmware (*.hex*)", "*.hex", ""}), std::nullopt);
    EXPECT_TRUE(hand.found());
}

// The demo's cradle window is not blocked by the main window's message box: it stays enabled
// and takes its clicks while the box is up.
TEST(Win32Dialogs, TheCradleWindowStaysUsableWhileTheMainWindowShowsABox) {
    Win32WindowRig rig;
    Win32CradleWindow cradleWindow(rig.cradle, rig.localTime);
    rig.panel().setMessageAnswerer({});
    DialogHand hand(
        L"A title",
        [&](HWND box) {
            ::SendMessageW(cradleWindow.control(cradle::control::kUnplug), BM_CLICK, 0, 0);
            Press(box, IDOK);
        },
        cradleWindow.handle());
    rig.panel().showMessage("A box", "A title", MsgIcon::None, MsgButtons::Ok);
    ASSERT_TRUE(hand.found());
    EXPECT_TRUE(hand.ownerEnabled());
    EXPECT_FALSE(rig.cradle.plugged());
}
