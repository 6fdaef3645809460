#include "tracer/Codecs.h"

#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "link/FrameBuffers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(double value) {
    Bytes b(8);
    std::memcpy(b.data(), &value, 8);  // the test machine is little-endian, like the tracer
    return b;
}

class CodecsTest : public ::testing::Test {
protected:
    // Number of log entries, and whether one names this procedure and description.
    int entries() const {
        const std::string text = folder.read("ErrLog.txt");
        int n = 0;
        for (std::size_t at = text.find("Error = "); at != std::string::npos;
             at = text.find("Error = ", at + 1)) {
            ++n;
        }
        return n;
    }
    bool logged(const std::string& sub, const std::string& description) const {
        const std::string text = folder.read("ErrLog.txt");
        return text.find("Error = " + description + "\r\n") != std::string::npos &&
               text.find("\tForm = Utilities\tSub = " + sub + "\tLine = 0\r\n") != std::string::npos;
    }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime time{clock, 46188.0};
    ErrorLog log{folder.path(), time};
    FrameBuffers buf;
    bool singleByte = true;
    bool headerCorrupt = false;
    Codecs codecs{buf, log, singleByte, headerCorrupt};
};

TEST_F(CodecsTest, BAtoLReadsLittleEndianFieldsOfOneToFourBytes) {
    struct Case {
        Bytes rx;
        std::int32_t start, count, value;
    };
    const Case cases[] = {
        {{0x01, 0x02}, 0, 2, 513},
        {{0xFF, 0xFF, 0xFF}, 0, 3, 16777215},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 4, -1},
        {{0x00, 0x00, 0x00, 0x80}, 0, 4, INT32_MIN},
        {{0x99, 0x34, 0x12}, 1, 2, 0x1234},
        {{0x99, 0xAB}, 1, 1, 0xAB},
        {{0x01, 0x02}, 0, 0, 0},  // counts outside 1..4 give 0
        {{0x01, 0x02, 0x03, 0x04, 0x05}, 0, 5, 0},
    };
    for (const Case& c : cases) {
        buf.RxBuf = c.rx;
        buf.RxLen = 0;  // the bounds are the buffer's, not the received length
        EXPECT_EQ(codecs.BAtoL(c.start, c.count), c.value) << c.start << "," << c.count;
    }
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, BAtoLOutsideTheBufferGivesZeroAndIsLogged) {
    buf.RxBuf = {0x01, 0x02, 0x03};
    for (auto [start, count] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, 2},
                                std::pair{INT32_MAX, 4}}) {
        EXPECT_EQ(codecs.BAtoL(start, count), 0) << start;
    }
    EXPECT_EQ(entries(), 4);
    EXPECT_TRUE(logged("BAtoL", "Subscript out of range"));
}

TEST_F(CodecsTest, LtoBAWritesTheLowBytesTheCountAsksFor) {
    struct Case {
        std::int32_t value, count;
        Bytes tx;
    };
    const Case cases[] = {
        {70000, 3, {0xAA, 0x70, 0x11, 0x01, 0xAA, 0xAA}},
        {70000, 2, {0xAA, 0x70, 0x11, 0xAA, 0xAA, 0xAA}},  // third byte dropped
        {70000, 0, {0xAA, 0x70, 0xAA, 0xAA, 0xAA, 0xAA}},  // at least one byte
        {70000, -5, {0xAA, 0x70, 0xAA, 0xAA, 0xAA, 0xAA}},
        {-2, 4, {0xAA, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA}},
        {0x01020304, 9, {0xAA, 0x04, 0x03, 0x02, 0x01, 0xAA}},  // never more than four
    };
    for (const Case& c : cases) {
        buf.TxBuf.assign(6, 0xAA);
        EXPECT_EQ(codecs.LtoBA(1, c.value, c.count), 0);
        EXPECT_EQ(buf.TxBuf, c.tx) << c.value << "," << c.count;
    }
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, LtoBAPastTheBufferKeepsWhatItWroteAndLogs) {
    buf.TxBuf.assign(3, 0);
    EXPECT_EQ(codecs.LtoBA(1, 0x04030201, 4), 0);
    EXPECT_EQ(buf.TxBuf, (Bytes{0x00, 0x01, 0x02}));
    EXPECT_EQ(codecs.LtoBA(-1, 7, 1), 0);
    EXPECT_EQ(entries(), 2);
    EXPECT_TRUE(logged("LtoBA", "Subscript out of range"));
}

TEST_F(CodecsTest, TextToBAOneByteForm) {
    struct Case {
        std::string text;
        std::int32_t length;
        Bytes tx;
    };
    const Case cases[] = {
        {"AB", 8, {0xEE, 0x41, 0x42, 0, 0, 0, 0, 0, 0, 0xEE}},
        {"", 8, {0xEE, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xEE}},
        {"", 3, {0xEE, 0x20, 0x20, 0x20, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"ABCDEFGHIJ", 8, {0xEE, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0xEE}},
        {"\xC3\xA9\xE2\x82\xAC", 4, {0xEE, 0xE9, 0x80, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"X", 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        buf.TxBuf.assign(10, 0xEE);
        EXPECT_EQ(codecs.TextToBA(1, c.length, c.text, true), 0);
        EXPECT_EQ(buf.TxBuf, c.tx) << c.text;
    }
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, TextToBACharacterWithoutACodeKeepsItsZero) {
    buf.TxBuf.assign(4, 0xEE);
    EXPECT_EQ(codecs.TextToBA(0, 4, "A\xE4\xB8\xAD" "B", true), 0);  // the middle one is CJK
    EXPECT_EQ(buf.TxBuf, (Bytes{'A', 0, 'B', 0}));
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(logged("TextToBA", "Invalid procedure call or argument"));
}

TEST_F(CodecsTest, TextToBAPastTheBufferWritesWhatFitsAndLogsOnce) {
    buf.TxBuf.assign(5, 0xEE);
    EXPECT_EQ(codecs.TextToBA(2, 8, "ABCDEFGH", true), 0);
    EXPECT_EQ(buf.TxBuf, (Bytes{0xEE, 0xEE, 'A', 'B', 'C'}));
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(logged("TextToBA", "Subscript out of range"));
}

TEST_F(CodecsTest, TextToBATwoByteForm) {
    singleByte = false;
    struct Case {
        std::string text;
        std::int32_t length;
        Bytes tx;
    };
    const Case cases[] = {
        {"A", 2, {0x41, 0x80, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"AB", 8, {0x41, 0x80, 0x42, 0x80, 0, 0, 0, 0}},
        {"ABCD", 5, {0x41, 0x80, 0x42, 0x80, 0, 0xEE, 0xEE, 0xEE}},  // two characters fit
        {"\xC3\xBF", 2, {0xFF, 0x80, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        buf.TxBuf.assign(8, 0xEE);
        EXPECT_EQ(codecs.TextToBA(0, c.length, c.text, false), 0);
        EXPECT_EQ(buf.TxBuf, c.tx) << c.text;
    }
    // OneByte asks for the one-byte form whatever the code page.
    buf.TxBuf.assign(2, 0xEE);
    codecs.TextToBA(0, 2, "AB", true);
    EXPECT_EQ(buf.TxBuf, (Bytes{'A', 'B'}));
}

TEST_F(CodecsTest, BAtoTextOneByteForm) {
    buf.RxBuf = {'S', 'N', '1', 0x00, 0xE9, 0x80, 0x81, 'z'};
    EXPECT_EQ(codecs.BAtoText(0, 3, true), "SN1");
    EXPECT_EQ(codecs.BAtoText(2, 6, true), std::string("1\0\xC3\xA9\xE2\x82\xAC\xC2\x81z", 10));
    EXPECT_EQ(codecs.BAtoText(0, 0, true), "");
    // The code page is single-byte, so the one-byte form is used even when not asked for.
    EXPECT_EQ(codecs.BAtoText(0, 2, false), "SN");
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, BAtoTextSkipsAndLogsEachPositionOutsideTheBuffer) {
    buf.RxBuf = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(codecs.BAtoText(2, 4, true), "CD");
    EXPECT_EQ(codecs.BAtoText(-1, 3, true), "AB");
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(logged("BAtoText", "Subscript out of range"));
}

TEST_F(CodecsTest, BAtoTextTwoByteForm) {
    singleByte = false;
    buf.RxBuf = {0x41, 0x80, 0x00, 0x00, 0x42, 0x80, 0xE9, 0x80};
    EXPECT_EQ(codecs.BAtoText(0, 8, false), std::string("A\0B\xC3\xA9", 5));
    EXPECT_EQ(codecs.BAtoText(0, 1, false), "A");  // one character from two bytes
    EXPECT_EQ(codecs.BAtoText(4, 3, false), "B\xC3\xA9");
    EXPECT_FALSE(folder.exists("ErrLog.txt"));

    // Codes the code page has no character for, and a pair cut off by the buffer's end.
    buf.RxBuf = {0x00, 0x81, 0x41, 0x00, 0x43, 0x80, 0x44};
    EXPECT_EQ(codecs.BAtoText(0, 8, false), "C");
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(logged("BAtoText", "Invalid procedure call or argument"));
    EXPECT_TRUE(logged("BAtoText", "Subscript out of range"));
}

TEST_F(CodecsTest, TextCodecsAreInversesOfEachOther) {
    // Every byte through the one-byte form.
    buf.TxBuf.assign(256, 0);
    std::string all;
    Bytes everyByte(256);
    for (int b = 0; b < 256; ++b) everyByte[b] = static_cast<std::uint8_t>(b);
    buf.RxBuf = everyByte;
    all = codecs.BAtoText(0, 256, true);
    codecs.TextToBA(0, 256, all, true);
    EXPECT_EQ(buf.TxBuf, everyByte);

    // A label through the two-byte form.
    singleByte = false;
    buf.TxBuf.assign(8, 0);
    codecs.TextToBA(0, 8, "L\xC3\xA4" "bz", false);
    buf.RxBuf = buf.TxBuf;
    EXPECT_EQ(codecs.BAtoText(0, 8, false), "L\xC3\xA4" "bz");
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, BAtoDateReadsOleDates) {
    struct Case {
        double stored;
        double read;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {0.0, 0.0},     {1.5, 1.5},   {-1.25, -1.25}, {46188.4375, 46188.4375},
        {nan, 0.0},     {INFINITY, 0.0}, {1e300, 0.0},  {-700000.0, 0.0},  // not dates
    };
    for (const Case& c : cases) {
        buf.RxBuf = {0x11, 0x22};
        const Bytes b = bytesOf(c.stored);
        buf.RxBuf.insert(buf.RxBuf.end(), b.begin(), b.end());
        EXPECT_EQ(codecs.BAtoDate(2), c.read) << c.stored;
    }
    EXPECT_FALSE(headerCorrupt);
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST_F(CodecsTest, BAtoDatePastTheBufferMarksTheHeaderCorrupt) {
    buf.RxBuf = bytesOf(1.5);
    EXPECT_EQ(codecs.BAtoDate(1), 0.0);
    EXPECT_TRUE(headerCorrupt);
    EXPECT_TRUE(logged("BAtoDate", "Subscript out of range"));
    // A later good read does not clear the mark: the decoder owns it.
    EXPECT_EQ(codecs.BAtoDate(0), 1.5);
    EXPECT_TRUE(headerCorrupt);
}

TEST_F(CodecsTest, DatetoBAWritesTheEightBytesOfTheDate) {
    buf.TxBuf.assign(10, 0xEE);
    EXPECT_EQ(codecs.DatetoBA(1, 1.5), 0);
    EXPECT_EQ(buf.TxBuf, (Bytes{0xEE, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0xEE}));

    buf.RxBuf = buf.TxBuf;
    EXPECT_EQ(codecs.BAtoDate(1), 1.5);

    // Too short: nothing is written, 1 and a log entry.
    buf.TxBuf.assign(10, 0xEE);
    EXPECT_EQ(codecs.DatetoBA(3, 1.5), 1);
    EXPECT_EQ(codecs.DatetoBA(-1, 1.5), 1);
    EXPECT_EQ(buf.TxBuf, Bytes(10, 0xEE));
    EXPECT_EQ(entries(), 2);
    EXPECT_TRUE(logged("DatetoBA", "Subscript out of range"));
}

TEST_F(CodecsTest, BAtoSingleReadsFloatsAndErasedMemory) {
    buf.RxBuf = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xC0, 0x7F};
    EXPECT_EQ(codecs.BAtoSingle(0), -50000.0f);
    EXPECT_EQ(codecs.BAtoSingle(4), 1.0f);
    EXPECT_TRUE(std::isnan(codecs.BAtoSingle(8)));  // only all-0xFF counts as erased
    // Past the buffer reads as erased memory and logs nothing.
    EXPECT_EQ(codecs.BAtoSingle(9), -50000.0f);
    EXPECT_EQ(codecs.BAtoSingle(-2), -50000.0f);
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

}  // namespace
