#include "firmware/FirmwareFrames.h"
#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include <functional>

namespace {

const char* const kInvalidTitle = "Error: Invalid File";

// The buttons EnableButtons(True) leaves on.
void ExpectIdleButtons(const FakePanel& p) {
    EXPECT_TRUE(p.isEnabled(Button::Test));
    EXPECT_TRUE(p.isEnabled(Button::Stop));
    EXPECT_TRUE(p.isEnabled(Button::Close));
}

TEST_F(UpgradeFixture, DialogStartsInTheProgramFolderThenAtTheLastChoice) {
    sim.panel.fileChoice.reset();  // the operator cancels
    upgrade.Click();
    ASSERT_EQ(sim.panel.fileRequests.size(), 1u);
    const FileDialogRequest& first = sim.panel.fileRequests[0];
    EXPECT_EQ(first.filterDescription, "VANTO Firmware (*.hex*)");
    EXPECT_EQ(first.filterPattern, "*.hex");
    EXPECT_EQ(first.fileName, sim.folder.path().string() + "/*.hex");

    EXPECT_EQ(sim.panel.text(TextBox::Status), "Firmware upgrade canceled by user.");
    EXPECT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware));
    ExpectIdleButtons(sim.panel);
    EXPECT_EQ(sim.panel.text(TextBox::Result), "SUCCESS");  // Identify's result stays
    EXPECT_TRUE(sim.cradle.writes().empty());

    choose("notes.txt");
    upgrade.Click();
    sim.panel.fileChoice.reset();
    upgrade.Click();
    ASSERT_EQ(sim.panel.fileRequests.size(), 3u);
    EXPECT_EQ(sim.panel.fileRequests[1].fileName, sim.folder.path().string() + "/*.hex");
    EXPECT_EQ(sim.panel.fileRequests[2].fileName, "notes.txt");
}

struct NameCase {
    const char* label;
    const char* name;
    bool accepted;
};

// Test names and failure messages show the case by its label.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NameCheck : public UpgradeFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCheck, OnlyHexNamesReachTheTracer) {
    const NameCase& c = GetParam();
    // No such file: an accepted name goes on to the backup and then fails to open.
    choose((sim.folder.path() / c.name).string());
    if (std::string(c.name).size() < 4) choose(c.name);

    upgrade.Click();

    ExpectIdleButtons(sim.panel);
    if (c.accepted) {
        EXPECT_EQ(frames('b').size(), 1u);
        ASSERT_EQ(sim.panel.messages.size(), 1u);
        EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Abort");
        EXPECT_NE(sim.panel.messages[0].text.find("could not be opened"), std::string::npos);
        expectLoadFailedState();
    } else {
        EXPECT_TRUE(sim.cradle.writes().empty());
        ASSERT_EQ(sim.panel.messages.size(), 1u);
        EXPECT_EQ(sim.panel.messages[0].text, "File is not a valid VANTO microprocessor firmware file.");
        EXPECT_EQ(sim.panel.messages[0].title, kInvalidTitle);
        EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(sim.panel.text(TextBox::Status), "");
        EXPECT_FALSE(sim.panel.isEnabled(Button::UpgradeFirmware));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameCheck,
                         ::testing::Values(NameCase{"mixed_case", "FIRMWARE.Hex", true},
                                           NameCase{"upper_case", "firmware.HEX", true},
                                           NameCase{"three_characters", "hex", false},
                                           NameCase{"longer_extension", "firmware.hex2", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpgradeFixture, EmptyFileNameEndsQuietly) {
    choose("");
    upgrade.Click();
    EXPECT_TRUE(sim.panel.messages.empty());
    EXPECT_TRUE(sim.cradle.writes().empty());
    EXPECT_EQ(sim.panel.text(TextBox::Status), "");
    ExpectIdleButtons(sim.panel);
    EXPECT_FALSE(sim.panel.isEnabled(Button::UpgradeFirmware));
}

TEST_F(UpgradeFixture, RefusedBackupSendsNothingElse) {
    chooseHandMadeFile(hexfiles::RandomImage(640, 1), 0x8000);
    tracer.refuseBackup(1);

    upgrade.Click();

    // The lone 0xFF and the backup frame, nothing after them.
    ASSERT_EQ(sim.cradle.writes().size(), 2u);
    EXPECT_EQ(sim.cradle.writes()[1].bytes, Bytes({0x55, 0x21, 0x62, 0x05, 0x62, 0x62}));
    EXPECT_EQ(sim.panel.text(TextBox::Status), "Tracer memory backup FAILED!  Firmware Load aborted!");
    EXPECT_FALSE(sim.panel.isEnabled(Button::UpgradeFirmware));
    ExpectIdleButtons(sim.panel);
    EXPECT_TRUE(sim.panel.messages.empty());
    EXPECT_FALSE(sim.station.window.FirmwareLoaded);
}

TEST_F(UpgradeFixture, ImportReportsTheFileBeforeTheUpload) {
    const std::string file = chooseHandMadeFile(hexfiles::RandomImage(640, 2), 0x8000);
    upgrade.Click();
    EXPECT_TRUE(statusWasShown("Tracer memory backup SUCCESSFUL!"));
    EXPECT_TRUE(statusWasShown("Importing and Parsing new Firmware File: " + file +
                               "\r\nNew File length: 25000 bytes."));
    EXPECT_TRUE(statusWasShown("File Imported. Total new firmware bytes = 640\r\nBegining Firmware Upload"));
    const auto& sn = sim.panel.textHistory[TextBox::SN];
    EXPECT_NE(std::find(sn.begin(), sn.end(), "VT500456"), sn.end());
    EXPECT_TRUE(sim.station.window.FirmwareLoaded);
}

// Files that end the load before any block is sent.
struct RefusedFileCase {
    const char* label;
    std::function<std::string()> content;
    const char* title;
    const char* text;
};

// Test names and failure messages show the case by its label.
void PrintTo(const RefusedFileCase& c, std::ostream* os) { *os << c.label; }

class RefusedFile : public UpgradeFixture, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedFile, EndsTheLoadWithoutABlock) {
    const RefusedFileCase& c = GetParam();
    choose(sim.folder.write("firmware.hex", c.content()).string());
    // Left from an earlier load; every load starts without it.
    sim.station.window.FirmwareLoaded = true;

    upgrade.Click();

    EXPECT_EQ(frames('b').size(), 1u);  // the backup came first
    EXPECT_EQ(frames('Q').size(), 1u);
    EXPECT_TRUE(frames('W').empty());
    ASSERT_EQ(sim.panel.messages.size(), 1u);
    EXPECT_EQ(sim.panel.messages[0].title, c.title);
    EXPECT_EQ(sim.panel.messages[0].text, c.text);
    EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::Critical);
    // The serial number is shown before the load begins.
    EXPECT_EQ(sim.panel.textHistory[TextBox::SN],
              std::vector<std::string>{sim.station.window.SavedSerialNumber});
    expectLoadFailedState();
}

std::string Records(std::size_t size) {
    return hexfiles::DataRecords(hexfiles::RandomImage(size, 3), 0x8000) + hexfiles::EndRecord();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(
        RefusedFileCase{"too_short", [] { return hexfiles::PadTo(Records(640), 24999); },
                        kInvalidTitle,
                        "File length is to short to be a valid VANTO microprocessor firmware file."},
        RefusedFileCase{"not_contiguous",
                        [] {
                            return hexfiles::PadTo(hexfiles::Record(0, 0x8000, {1, 2}) + "\n" +
                                                       hexfiles::Record(0, 0x8004, {3}) + "\n",
                                                   25000);
                        },
                        "Error: Procedure can not yet handle variant addresses.",
                        "Data Addresses are not contiguous!  Aborting Load."},
        RefusedFileCase{"too_much_data", [] { return Records(31873); }, "New Firmware Load Abort",
                        "Load New Firmware code procedure aborted.\r\nThe file holds 31873 data "
                        "bytes; at most 31872 fit in the firmware image."},
        RefusedFileCase{"no_data_records",
                        [] { return hexfiles::PadTo(hexfiles::EndRecord(), 26000); },
                        "New Firmware Load Abort",
                        "Load New Firmware code procedure aborted.\r\nThe file holds no firmware "
                        "bytes in its data records; nothing was sent to the tracer."},
        RefusedFileCase{"bad_digit",
                        [] { return hexfiles::PadTo(":01800000XY00\n", 25000); },
                        "New Firmware Load Abort",
                        "Load New Firmware code procedure aborted.\r\nLine 1: the data byte "
                        "\"XY\" is not a hexadecimal number."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TracerAddress, IsTheSignedAddressPlus32768WithinSixteenBits) {
    const std::vector<std::pair<std::int32_t, std::optional<std::uint16_t>>> cases = {
        {-32768, 0x0000}, {-16384, 0x4000}, {4096, 0x9000}, {32767, 0xFFFF},
        {-32769, std::nullopt}, {32768, std::nullopt}, {-99, 0x7F9D}};
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(TracerAddress(address), expected) << address;
    }
}

}  // namespace

namespace {

// An error that is no standard exception.
struct UnexpectedFault {};

struct UnexpectedCase {
    const char* label;
    const char* trigger;  // the status text at whose start the error comes
    bool standard;        // a std::exception ("disk gone") or something else
    bool insideTheLoad;   // LoadNewFirmware's exit (its box), else the handler's (a log entry)
};

void PrintTo(const UnexpectedCase& c, std::ostream* os) { *os << c.label; }

class UnexpectedError : public UpgradeFixture,
                        public ::testing::WithParamInterface<UnexpectedCase> {};

// An error the upgrade does not expect, thrown once when the status box is given a text that
// starts with the trigger: the Click handler and the load each end through their error exit,
// and nothing leaves the handler.
TEST_P(UnexpectedError, TakesTheErrorExit) {
    const UnexpectedCase& c = GetParam();
    chooseHandMadeFile(hexfiles::RandomImage(640, 3), 0x8000);
    sim.panel.beforeSetText = [&c, armed = true](TextBox box, const std::string& text) mutable {
        if (!armed || box != TextBox::Status || text.rfind(c.trigger, 0) != 0) return;
        armed = false;
        if (c.standard) throw std::runtime_error("disk gone");
        throw UnexpectedFault{};
    };

    EXPECT_NO_THROW(upgrade.Click());

    const std::string description = c.standard ? "disk gone" : "Unknown error";
    const std::string log = sim.folder.read("ErrLog.txt");
    if (c.insideTheLoad) {
        ASSERT_EQ(sim.panel.messages.size(), 1u);
        EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Abort");
        EXPECT_EQ(sim.panel.messages[0].text,
                  "Load New Firmware code procedure aborted.\r\n" + description);
        EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::Critical);
        expectLoadFailedState();
        EXPECT_EQ(log.find("cmdUpgradeFirmware"), std::string::npos) << log;
    } else {
        EXPECT_TRUE(sim.panel.messages.empty());
        EXPECT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware));
        ExpectIdleButtons(sim.panel);
        EXPECT_FALSE(sim.panel.busy);
        EXPECT_TRUE(frames('Q').empty()) << "nothing after the backup";
        EXPECT_TRUE(frames('W').empty()) << "nothing after the backup";
        EXPECT_NE(log.find("Error = " + description + "\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\tForm = frmTestVT4\tSub = cmdUpgradeFirmware\t"), std::string::npos)
            << log;
    }
    EXPECT_FALSE(sim.station.window.FirmwareLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, UnexpectedError,
    ::testing::Values(
        UnexpectedCase{"handler_after_the_backup", "Tracer memory backup SUCCESSFUL!", true, false},
        UnexpectedCase{"handler_no_standard_exception", "Tracer memory backup SUCCESSFUL!", false,
                       false},
        UnexpectedCase{"load_while_importing", "Importing and Parsing new Firmware File: ", true,
                       true},
        UnexpectedCase{"load_before_verifying", "New VANTO Firmware has been loaded.", false, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
