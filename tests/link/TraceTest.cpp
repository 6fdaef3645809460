// The wire trace below the command line: its size limit, and a replay of a trace cut short.
#include "LinkFixture.h"

#include "link/ReplayDriver.h"
#include "link/TraceWriter.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <memory>

namespace {

constexpr double kToday = 46188.4166667;
constexpr std::uint64_t kLimit = 1000;

// Opens the interface through `driver`, as start-up does.
bool OpenThrough(FtdiDriver& driver, VirtualClock& clock) {
    FakePanel panel(clock);
    FrameBuffers buffers;
    D2XX link(driver, clock, panel, buffers);
    return link.OpenInterface();
}

TEST(Trace, StopsAtItsSizeLimitWithALastLineSayingSoAndReplaysThatFar) {
    TempFolder folder;
    const std::string path = (folder.path() / "trace.jsonl").string();
    {
        VirtualClock clock;
        auto cradle = std::make_unique<SimCradle>(clock);
        ASSERT_TRUE(LoadScenario(*cradle, "healthy", kToday));
        TraceWriter writer(std::move(cradle), path, [&clock] { return clock.nowMicros(); }, kLimit);
        ASSERT_TRUE(writer.ok());
        writer.writeHeader("{\"trace\":\"tracer wire trace\",\"program\":\"test\"}");
        ASSERT_TRUE(OpenThrough(writer, clock));
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(OpenThrough(writer, clock));
    }
    const std::string text = folder.read("trace.jsonl");
    const std::string last = "{\"truncated\":true,\"limit_bytes\":1000,"
                             "\"note\":\"The trace stops here: it reached its size limit.\"}\n";
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_LE(text.size() - last.size(), kLimit);

    std::string error;
    std::optional<ReplayTrace> trace = ReadReplayTrace(path, error);
    ASSERT_TRUE(trace) << error;
    EXPECT_TRUE(trace->truncated);
    VirtualClock clock;
    ReplayDriver replay(std::move(*trace), clock);
    // The calls past the cut cannot be compared; the run followed the trace as far as it goes.
    for (int i = 0; i < 21; ++i) OpenThrough(replay, clock);
    EXPECT_FALSE(replay.departure());
    EXPECT_TRUE(replay.followedToEnd());
}

TEST(Trace, EachCallComesBackFromItsLineAsItWasWritten) {
    TraceEntry read;
    read.micros = 12000250;
    read.call = DriverCall::Read;
    read.handle = 1;
    read.args = {5};
    read.result = 3;
    read.data = {0x48, 0x56, 0x00};
    TraceEntry listing;
    listing.call = DriverCall::ListDevicesByIndex;
    listing.handle = -1;
    listing.args = {0};
    listing.data = {'V', 'T', '"', '\\', 0xE9, 0x01};
    TraceEntry write;
    write.call = DriverCall::Write;
    write.handle = 2;
    write.args = {2};
    write.bytes = {0xFF, 0x21};
    write.status = ft::IO_ERROR;
    for (const TraceEntry& entry : {read, listing, write}) {
        SCOPED_TRACE(TraceLine(entry));
        TraceEntry back;
        std::string error;
        ASSERT_TRUE(ParseTraceLine(TraceLine(entry), back, error)) << error;
        EXPECT_EQ(TraceLine(back), TraceLine(entry));
        EXPECT_TRUE(back.sameRequest(entry));
    }
    EXPECT_EQ(TraceLine(read), "{\"t\":12.000250,\"call\":\"FT_Read\",\"h\":1,\"args\":[5],"
                               "\"status\":0,\"got\":3,\"data\":\"485600\"}");
}

}  // namespace
