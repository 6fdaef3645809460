#include "base/RegularFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("regular-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto file = dir_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::filesystem::path dir_;
};

TEST_F(RegularFileTest, ReadsAWholeFileWithinTheLimit) {
    const std::string bytes("a\0b\r\nc", 6);
    const FileContents read = ReadRegularFile(write("f.txt", bytes), 6);
    EXPECT_EQ(read.error, FileReadError::None);
    EXPECT_EQ(read.bytes, bytes);
}

TEST_F(RegularFileTest, RefusesWhatIsNotASmallRegularFile) {
    const auto fifo = dir_ / "pipe.hex";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir_ / "folder.hex");
    std::filesystem::create_symlink(fifo, dir_ / "link.hex");

    struct Case {
        std::filesystem::path file;
        FileReadError error;
    } cases[] = {
        {dir_ / "missing.hex", FileReadError::NotFound},
        {dir_ / "folder.hex", FileReadError::NotRegular},
        {fifo, FileReadError::NotRegular},          // would block if it were opened
        {dir_ / "link.hex", FileReadError::NotRegular},
        {"/dev/zero", FileReadError::NotRegular},   // endless if it were read
        {write("big.hex", std::string(11, 'x')), FileReadError::TooLarge},
    };
    for (const Case& c : cases) {
        const FileContents read = ReadRegularFile(c.file, 10);
        EXPECT_EQ(read.error, c.error) << c.file;
        EXPECT_TRUE(read.bytes.empty()) << c.file;
    }
}

}  // namespace
