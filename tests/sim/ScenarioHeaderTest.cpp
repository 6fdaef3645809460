// The scenarios' headers, read over the wire and checked field by field at their offsets.
#include "SimRig.h"

#include <cmath>
#include <cstring>
#include <set>

using namespace frames;

namespace {

struct HeaderView {
    Bytes b;
    std::uint32_t le(std::size_t at, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
        return v;
    }
    double date(std::size_t at) const {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    float single(std::size_t at) const {
        const std::uint32_t bits = le(at, 4);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string text(std::size_t at, std::size_t n) const {
        return std::string(b.begin() + at, b.begin() + at + n);
    }
};

// Reads the header as the link would; empty when no proper answer came.
HeaderView ReadHeader(SimRig& rig, std::uint8_t lead = Normal) {
    const Bytes answer = rig.transact(Read(0, 290, lead));
    if (answer.size() != 292 || WithSum(Bytes(answer.begin(), answer.end() - 2)) != answer) return {};
    return {Bytes(answer.begin(), answer.end() - 2)};
}

TEST(ScenarioHeader, EveryListedScenarioLoadsAndUnknownOnesDoNot) {
    const auto all = Scenarios();
    EXPECT_EQ(all.size(), 21u);
    std::set<std::string> names;
    for (const ScenarioInfo& s : all) {
        EXPECT_FALSE(s.description.empty());
        names.insert(s.name);
        VirtualClock clock;
        SimCradle cradle(clock);
        EXPECT_TRUE(LoadScenario(cradle, s.name, SimRig::kToday)) << s.name;
    }
    EXPECT_EQ(names.size(), all.size());
    VirtualClock clock;
    SimCradle cradle(clock);
    EXPECT_FALSE(LoadScenario(cradle, "no-such-tracer", SimRig::kToday));
}

TEST(ScenarioHeader, FieldsByScenario) {
    struct Case {
        const char* scenario;
        std::uint8_t lead;
        char revision;
        char channels;
        std::uint8_t sensorCode0;
        bool reset;
        bool drainPresent;
        const char* marker;  // backup marker bytes, or nullptr for none
    };
    const Case cases[] = {
        {"healthy", Normal, 'P', '1', 1, false, true, "V3"},
        {"needs-upgrade", kAlt, 'R', '1', 1, false, true, "V5"},
        {"alt-lead-only", kAlt, 'Q', '1', 1, false, true, "V3"},
        {"two-channel-temperature", Normal, 'P', '2', 1, false, true, "V3"},
        {"humidity", Normal, 'P', '2', 3, false, true, "V3"},
        {"pressure", Normal, 'P', '2', 4, false, true, "V3"},
        {"ma-v-input", Normal, 'P', '2', 6, false, true, "V3"},
        {"reset", Normal, 'P', '1', 1, true, false, "V3"},
        {"corrupt-header-backup", Normal, 'P', '1', 1, false, true, "V3"},
        {"corrupt-header-no-backup", Normal, 'P', '1', 1, false, true, nullptr},
        {"old-firmware", Normal, 'O', '1', 1, false, false, nullptr},
        {"no-logging", Normal, 'P', '1', 1, false, true, "V3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        rig.open();
        const HeaderView h = ReadHeader(rig, c.lead);
        ASSERT_EQ(h.b.size(), 290u);
        EXPECT_EQ(h.b[0], c.revision);
        EXPECT_EQ(h.b[69], c.channels);
        EXPECT_EQ(h.b[94], c.sensorCode0);
        EXPECT_EQ((h.b[11] & 0x80) != 0, c.reset);
        EXPECT_EQ(h.le(4, 2), 0u);  // nothing logged yet
        EXPECT_EQ(h.le(58, 4) != 0xFFFFFFFFu, c.drainPresent);
        if (c.drainPresent) {
            EXPECT_NEAR(h.single(58), 0.02f, 1e-6);
        }
        // Battery some weeks old, last run before that, both valid dates.
        EXPECT_NEAR(SimRig::kToday - h.date(28), 28.0, 1e-9);
        EXPECT_LT(h.date(12), h.date(28));
        // Eight printable serial characters, except where the scenario puts a blank in.
        const std::string serial = h.text(36, 8);
        EXPECT_EQ(serial.substr(0, 2), "VT");
        const bool corrupt = std::string(c.scenario).rfind("corrupt-header", 0) == 0;
        EXPECT_EQ(serial.find(' ') != std::string::npos, corrupt);
        const Bytes marker = rig.transact(Read(0x0208, 2, c.lead));
        EXPECT_EQ(marker, WithSum(c.marker ? Bytes{static_cast<std::uint8_t>(c.marker[0]),
                                                   static_cast<std::uint8_t>(c.marker[1])}
                                           : Bytes{0xFF, 0xFF}));
    }
}

TEST(ScenarioHeader, DamagedHeadersAndTheirBackups) {
    SimRig invalidDate("invalid-start-date");
    invalidDate.open();
    EXPECT_TRUE(std::isnan(ReadHeader(invalidDate).date(12)));
    ASSERT_TRUE(invalidDate.tracer().hasBackup());
    HeaderView backup{*invalidDate.tracer().backup()};
    EXPECT_FALSE(std::isnan(backup.date(12)));

    SimRig erased("erased");
    erased.open();
    const HeaderView h = ReadHeader(erased);
    EXPECT_EQ(h.text(36, 8), std::string(8, '\0'));
    EXPECT_EQ(h.b[0], 0xFF);
    EXPECT_EQ(h.le(58, 4), 0xFFFFFFFFu);
}

TEST(ScenarioHeader, ResetScenarioStatusAndOneChannelLeavesChannelOneErased) {
    SimRig rig("reset");
    rig.open();
    const HeaderView h = ReadHeader(rig);
    EXPECT_GT(h.b[11], 127);
    EXPECT_EQ(h.le(176, 4), 0xFFFFFFFFu);
}

}  // namespace
