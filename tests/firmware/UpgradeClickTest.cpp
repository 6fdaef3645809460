#include "tracer/WireFrames.h"
#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

const char* const kInvalidTitle = "Error: Invalid File";

// The buttons EnableButtons(True) leaves on.
void ExpectIdleButtons(const FakePanel& p) {
    EXPECT_TRUE(p.isEnabled(Button::TestTracer));
    EXPECT_TRUE(p.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(p.isEnabled(Button::Exit));
}

TEST_F(UpgradeFixture, DialogStartsInTheProgramFolderThenAtTheLastChoice) {
    sim.panel.fileChoice.reset();  // the operator cancels
    upgrade.Click();
    ASSERT_EQ(sim.panel.fileRequests.size(), 1u);
    const FileDialogRequest& first = sim.panel.fileRequests[0];
    EXPECT_EQ(first.filterDescription, "VANTO Firmware (*.hex*)");
    EXPECT_EQ(first.filterPattern, "*.hex");
    EXPECT_EQ(first.fileName, (sim.folder.path() / "*.hex").u8string());

    EXPECT_EQ(sim.panel.text(TextBox::Status), "Firmware upgrade canceled by user.");
    EXPECT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware));
    ExpectIdleButtons(sim.panel);
    // Identify's SUCCESS does not stand beside the cancelled upgrade's line.
    EXPECT_EQ(sim.panel.text(TextBox::Result), "");
    EXPECT_EQ(sim.panel.resultColour(), colours::kWhite);
    EXPECT_TRUE(sim.cradle.writes().empty());

    choose("notes.txt");
    upgrade.Click();
    sim.panel.fileChoice.reset();
    upgrade.Click();
    ASSERT_EQ(sim.panel.fileRequests.size(), 3u);
    EXPECT_EQ(sim.panel.fileRequests[1].fileName, (sim.folder.path() / "*.hex").u8string());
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
    // No such file: an accepted name goes on to the file's check, which refuses it.
    choose((sim.folder.path() / c.name).string());
    if (std::string(c.name).size() < 4) choose(c.name);

    upgrade.Click();

    ExpectIdleButtons(sim.panel);
    if (c.accepted) {
        ASSERT_EQ(sim.panel.messages.size(), 1u);
        EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Abort");
        EXPECT_NE(sim.panel.messages[0].text.find("does not exist"), std::string::npos);
        expectFileRefusedState();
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
    EXPECT_FALSE(sim.station.operatorState.FirmwareLoaded);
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
    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded);
}

// Files refused before anything reaches the tracer: read whole and checked first.
struct RefusedFileCase {
    const char* label;
    // Makes the file the operator chooses in `folder`.
    std::function<std::filesystem::path(const TempFolder& folder)> make;
    const char* title;
    std::string text;  // "{file}" stands for the chosen file's name
};

// Test names and failure messages show the case by its label.
void PrintTo(const RefusedFileCase& c, std::ostream* os) { *os << c.label; }

class RefusedFile : public UpgradeFixture, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedFile, LeavesTheTracerUntouched) {
    const RefusedFileCase& c = GetParam();
    const std::string file = c.make(sim.folder).string();
    choose(file);
    // Left from an earlier load; a refused file does not leave it either.
    sim.station.operatorState.FirmwareLoaded = true;

    upgrade.Click();

    // No frame, no control line, no driver call at all.
    EXPECT_EQ(sim.cradle.totalCalls(), 0);
    EXPECT_TRUE(sim.cradle.writes().empty());
    ASSERT_EQ(sim.panel.messages.size(), 1u);
    EXPECT_EQ(sim.panel.messages[0].title, c.title);
    std::string text = c.text;
    const std::size_t at = text.find("{file}");
    if (at != std::string::npos) text.replace(at, 6, file);
    EXPECT_EQ(sim.panel.messages[0].text, text);
    EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(sim.panel.textHistory[TextBox::SN].empty());
    expectFileRefusedState();
}

std::filesystem::path Write(const TempFolder& folder, const std::string& content) {
    return folder.write("firmware.hex", content);
}

// Data records of 16 bytes from 0x8000, CR LF ends, then the end-of-file record.
std::string Records(std::size_t size) {
    return hexfiles::DataRecords(hexfiles::RandomImage(size, 3), 0x8000) + hexfiles::EndRecord();
}

// `lines` data records of 16 bytes from 0x8000, each ended with CR LF.
std::string GoodLines(std::size_t lines) {
    return hexfiles::DataRecords(hexfiles::RandomImage(16 * lines, 4), 0x8000);
}

// The firmware file: `text`, lengthened to the shortest length accepted.
std::function<std::filesystem::path(const TempFolder&)> File(std::string text) {
    return [text](const TempFolder& folder) { return Write(folder, hexfiles::PadTo(text, 25000)); };
}

// Its checksum should be 41.
const char* const kChecksumWrong = ":018000003E3F\r\n";

const char* const kAbortTitle = "New Firmware Load Abort";

// The text of the load's error exit with `description`.
std::string Aborted(const std::string& description) {
    return "Load New Firmware code procedure aborted.\r\n" + description;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(
        // What the load refused before, now without the backup and the load mode.
        RefusedFileCase{"too_short",
                        [](const TempFolder& f) { return Write(f, hexfiles::PadTo(Records(640), 24999)); },
                        kInvalidTitle,
                        "File length is to short to be a valid VANTO microprocessor firmware file."},
        RefusedFileCase{"not_contiguous",
                        File(hexfiles::Record(0, 0x8000, {1, 2}) + "\n" +
                             hexfiles::Record(0, 0x8004, {3}) + "\n" + hexfiles::EndRecord()),
                        "Error: Procedure can not yet handle variant addresses.",
                        "Data Addresses are not contiguous!  Aborting Load."},
        RefusedFileCase{"too_much_data", [](const TempFolder& f) { return Write(f, Records(31873)); },
                        kAbortTitle,
                        Aborted("The file holds 31873 data bytes; at most 31872 fit in the firmware image.")},
        RefusedFileCase{"no_data_records", File(hexfiles::EndRecord()), kAbortTitle,
                        Aborted("The file holds no firmware bytes in its data records.")},
        // Damaged records, each check once.
        RefusedFileCase{"no_start_code",
                        File(GoodLines(1) + hexfiles::Record(0, 0x8010, {1}).substr(1) + "\r\n" +
                             hexfiles::EndRecord()),
                        kAbortTitle, Aborted("Line 2: the line does not start with ':', as every record must.")},
        RefusedFileCase{"not_a_digit", File(GoodLines(1) + ":01801000G1A7\r\n" + hexfiles::EndRecord()),
                        kAbortTitle,
                        Aborted("Line 2: the character 'G' at position 10 is not a hexadecimal digit.")},
        RefusedFileCase{"odd_digit_count",
                        File(GoodLines(1) + hexfiles::Record(0, 0x8010, {1, 2}) + "0\r\n" +
                             hexfiles::EndRecord()),
                        kAbortTitle,
                        Aborted("Line 2: the record holds an odd number of hexadecimal digits (15).")},
        RefusedFileCase{"shorter_than_any_record",
                        File(GoodLines(1) + ":0000\r\n" + hexfiles::EndRecord()), kAbortTitle,
                        Aborted("Line 2: the record is cut short: it holds 2 bytes, and even an empty "
                                "record holds 5 (byte count, address, type, checksum).")},
        RefusedFileCase{"more_data_than_counted",
                        File(GoodLines(1) + ":0180100001026C\r\n" + hexfiles::EndRecord()),
                        kAbortTitle,
                        Aborted("Line 2: the byte count is 1 but the record holds 2 data bytes.")},
        RefusedFileCase{"wrong_checksum", File(GoodLines(11) + kChecksumWrong + hexfiles::EndRecord()),
                        kAbortTitle, Aborted("Line 12: the checksum is 3F but the record needs 41.")},
        RefusedFileCase{"data_after_end_of_file",
                        File(GoodLines(2) + hexfiles::EndRecord() + GoodLines(1) + hexfiles::EndRecord()),
                        kAbortTitle,
                        Aborted("Line 4: a data record follows the end-of-file record of line 3.")},
        RefusedFileCase{"no_end_of_file_record", File(GoodLines(4)), kAbortTitle,
                        Aborted("The file ends without an end-of-file record; it may have been cut short.")},
        // A file that breaks off inside its last record: 750 records, the last without its last
        // three bytes.
        RefusedFileCase{"last_record_cut_short",
                        [](const TempFolder& f) {
                            const std::string whole = GoodLines(750);
                            return Write(f, whole.substr(0, whole.size() - 2 - 6));
                        },
                        kAbortTitle,
                        Aborted("Line 750: the byte count is 16 but the record holds 13 data bytes.")},
        // Lines ended by CR alone are lines too: the damage is named on its own line.
        RefusedFileCase{"damaged_with_cr_line_ends",
                        [](const TempFolder& f) {
                            std::string text = hexfiles::WithLineEnds(
                                GoodLines(2) + kChecksumWrong + hexfiles::EndRecord(), "\r");
                            text += std::string(25000 - text.size(), '\r');
                            return Write(f, text);
                        },
                        kAbortTitle, Aborted("Line 3: the checksum is 3F but the record needs 41.")},
        // Only a regular file of a sensible size is read; nothing else is even opened.
        RefusedFileCase{"missing", [](const TempFolder& f) { return f.path() / "firmware.hex"; },
                        kAbortTitle, Aborted("The file {file} does not exist.")},
        RefusedFileCase{"folder",
                        [](const TempFolder& f) {
                            std::filesystem::create_directory(f.path() / "firmware.hex");
                            return f.path() / "firmware.hex";
                        },
                        kAbortTitle, Aborted("The file {file} is not a regular file.")},
#ifndef _WIN32
        // Opening a FIFO for reading would wait for a writer for ever.
        RefusedFileCase{"fifo",
                        [](const TempFolder& f) {
                            const auto fifo = f.path() / "firmware.hex";
                            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                            return fifo;
                        },
                        kAbortTitle, Aborted("The file {file} is not a regular file.")},
#endif
        RefusedFileCase{"too_large",
                        [](const TempFolder& f) {
                            return Write(f, Records(640) + std::string(4 * 1024 * 1024, '\n'));
                        },
                        kAbortTitle,
                        Aborted("The file {file} is too large: a firmware file is at most 4194304 bytes.")}),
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
    EXPECT_FALSE(sim.station.operatorState.FirmwareLoaded);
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
