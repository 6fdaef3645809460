// The logging run started by the program frame: header fields, counts over time, log layout,
// plausible decoded values, and the download faults.
#include "SimRig.h"

#include <cmath>
#include <cstring>

using namespace frames;

namespace {

// The 24 data bytes of the program frame: logged count cleared, start delay, interval, status
// cleared, start time, label.
Bytes ProgramData(std::uint32_t startDelay, std::uint16_t interval) {
    Bytes d(24, 0);
    d[2] = startDelay & 0xFF;
    d[3] = (startDelay >> 8) & 0xFF;
    d[4] = (startDelay >> 16) & 0xFF;
    d[5] = interval & 0xFF;
    d[6] = interval >> 8;
    const double start = SimRig::kToday + startDelay / 86400.0;
    std::uint64_t bits;
    std::memcpy(&bits, &start, sizeof bits);
    for (int i = 0; i < 8; ++i) d[8 + i] = (bits >> (8 * i)) & 0xFF;
    const char* label = "IMALIVE ";
    for (int i = 0; i < 8; ++i) d[16 + i] = static_cast<std::uint8_t>(label[i]);
    return d;
}

// Programs the run; returns the time the frame ended at the tracer.
double Program(SimRig& rig, std::uint32_t startDelay, std::uint16_t interval) {
    const Bytes data = ProgramData(startDelay, interval);
    const double written = rig.clock.now();
    const Bytes ack = rig.transact(Write(0, data), 0.2);
    EXPECT_EQ(ack, Bytes({static_cast<std::uint8_t>(Sum(data) & 0xFF),
                          static_cast<std::uint8_t>(Sum(data) >> 8)}));
    return written + 30 * SimRig::kByteTime;
}

std::uint16_t LoggedBytesOverTheWire(SimRig& rig) {
    const Bytes answer = rig.transact(Read(4, 2), 0.2);
    EXPECT_EQ(answer.size(), 4u);
    return answer.size() == 4 ? static_cast<std::uint16_t>(answer[0] | (answer[1] << 8)) : 0xFFFF;
}

TEST(LoggingRun, ProgramFrameFillsHeaderOffsets4To27) {
    SimRig rig("reset");
    rig.open();
    const Bytes data = ProgramData(2, 2);
    Program(rig, 2, 2);
    const Bytes header = rig.tracer().header();
    EXPECT_EQ(Bytes(header.begin() + 4, header.begin() + 28), data);
    EXPECT_EQ(header[11], 0x00);  // the reset bit is cleared with the status byte
    EXPECT_EQ(header[0], 'P');    // nothing outside 4..27 changed
    EXPECT_EQ(header[36], 'V');
}

TEST(LoggingRun, OneReadingPerIntervalFromTheProgrammedStart) {
    SimRig rig;
    rig.open();
    const double end = Program(rig, 2, 2);
    struct Step {
        double at;  // seconds after the frame ended
        std::uint16_t readings;
    };
    for (const Step& s : {Step{1.9, 0}, Step{2.05, 1}, Step{3.9, 1}, Step{4.05, 2}, Step{8.05, 4}}) {
        SCOPED_TRACE(s.at);
        rig.clock.advance(end + s.at - rig.clock.now());
        EXPECT_EQ(LoggedBytesOverTheWire(rig), 2 * s.readings);
    }
    EXPECT_EQ(rig.tracer().readingsLogged(), 4u);
}

TEST(LoggingRun, TwoChannelsAreInterleavedChannelZeroFirst) {
    SimRig rig("humidity");
    rig.open();
    const double end = Program(rig, 1, 2);
    rig.clock.advance(end + 5.5 - rig.clock.now());  // readings at 1, 3 and 5 s
    ASSERT_EQ(LoggedBytesOverTheWire(rig), 3 * 2 * 2);
    const Bytes answer = rig.transact(Read(0x0300, 12));
    ASSERT_EQ(answer, WithSum(Bytes(answer.begin(), answer.end() - 2)));
    for (int i = 0; i < 3; ++i) {
        const int ch0 = answer[4 * i] | (answer[4 * i + 1] << 8);
        const int ch1 = answer[4 * i + 2] | (answer[4 * i + 3] << 8);
        EXPECT_LT(ch0, 100);   // the temperature count beside a humidity sensor
        EXPECT_GT(ch1, 1000);  // the humidity count
    }
}

TEST(LoggingRun, ScenarioLogsByTheirKnobs) {
    struct Case {
        const char* scenario;
        std::uint16_t readingsAfterSix;  // programmed: start after 2 s, every 2 s
    };
    for (const Case& c : {Case{"healthy", 3}, Case{"no-logging", 0}, Case{"too-many-readings", 17}}) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        rig.open();
        const double end = Program(rig, 2, 2);
        rig.clock.advance(end + 6.01 - rig.clock.now());
        EXPECT_EQ(LoggedBytesOverTheWire(rig), 2 * c.readingsAfterSix);
    }
}

TEST(LoggingRun, StopsWhenTheLogAreaIsFull) {
    SimRig rig("two-channel-temperature");
    rig.open();
    Program(rig, 1, 1);
    rig.clock.advance(20000.0);
    EXPECT_EQ(rig.tracer().loggedBytes(), 0x10000 - 0x0300);
    EXPECT_EQ(rig.tracer().readingsLogged(), (0x10000u - 0x0300u) / 4u);
    rig.clock.advance(100.0);
    EXPECT_EQ(rig.tracer().loggedBytes(), 0x10000 - 0x0300);
}

TEST(LoggingRun, DownloadFaultsOfTheScenarios) {
    for (const char* scenario : {"short-download", "garbled-download"}) {
        SCOPED_TRACE(scenario);
        SimRig rig(scenario);
        rig.open();
        const double end = Program(rig, 1, 2);
        rig.clock.advance(end + 7.5 - rig.clock.now());  // readings at 1, 3, 5 and 7 s
        ASSERT_EQ(LoggedBytesOverTheWire(rig), 8);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Bytes answer = rig.transact(Read(0x0300, 8));
            if (std::string(scenario) == "short-download") {
                EXPECT_LT(answer.size(), 10u);
            } else {
                ASSERT_EQ(answer.size(), 10u);
                EXPECT_NE(answer, WithSum(Bytes(answer.begin(), answer.end() - 2)));
            }
        }
        // Other reads are answered properly.
        const Bytes header = rig.transact(Read(0, 290));
        EXPECT_EQ(header, WithSum(Bytes(header.begin(), header.end() - 2)));
    }
}

// --- Plausible values: the conversions by sensor code, applied to what the tracer reports ----------

struct Channel {
    int code = 0, terms = 0;
    double c[16] = {};
    double offset = 0, gain = 1;
};

float Single(const Bytes& b, std::size_t at) {
    std::uint32_t bits = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Channel Descriptor(const Bytes& header, int index) {
    const std::size_t base = index == 0 ? 94 : 176;
    Channel ch;
    ch.code = header[base];
    ch.terms = header[base + 1];
    for (int k = 0; k < 16; ++k) ch.c[k] = Single(header, base + 10 + 4 * k);
    ch.offset = Single(header, base + 74);
    ch.gain = Single(header, base + 78);
    return ch;
}

double Polynomial(const Channel& ch, double r) {
    double y = 0, p = 1;
    for (int k = 0; k <= ch.terms; ++k, p *= r) y += ch.c[k] * p;
    return y * ch.gain + ch.offset;
}

double LogPolynomial(const Channel& ch, double r) {
    const double R = ch.c[0] * r / (ch.c[0] - r);
    const double L = std::log(R);
    double y = ch.c[1], p = L;
    for (int k = 2; k <= ch.terms + 1; ++k, p *= L) y += ch.c[k] * p;
    return y * ch.gain + ch.offset;
}

double Compensated(const Channel& ch, double r, double t) {
    const double d = 25 - t, x = r + ch.c[11];
    double p = 0, xp = 1;
    for (int k = 0; k <= 6; ++k, xp *= x) p += ch.c[k] * xp;
    const double h = p + ch.c[7] * d + ch.c[8] * d * d + ch.c[9] * d * p + ch.c[10] * d * p * p;
    return ch.gain * h + ch.offset;
}

double Cross(const Channel& ch, double r, double t) {
    const double* c = ch.c;
    const double a0 = ((((((c[9] * t + c[8]) * t + c[7]) * t + c[6]) * t + c[5]) * t + c[4]) * t);
    const double a1 = ((c[3] * r + c[2]) * r + c[1]) * r + c[0];
    const double a2 = (c[11] * r * t + c[10]) * r * t;
    const double f = a0 + a1 + a2 + c[12] * r * r * t + c[13] * r * t * t;
    return f > 500 ? r : f;
}

TEST(LoggingRun, RawCountsDecodeToPlausibleValues) {
    struct Case {
        const char* scenario;
        double low0, high0, low1, high1;
    };
    const Case cases[] = {
        {"healthy", 15, 30, 0, 0},
        {"two-channel-temperature", 15, 30, 15, 30},
        {"humidity", 15, 30, 40, 60},
        {"pressure", 15, 30, 14.0, 15.5},
        {"ma-v-input", 0, 64000, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        rig.open();
        Program(rig, 1, 2);
        rig.clock.advance(8.0);
        const Bytes headerAnswer = rig.transact(Read(0, 290));
        ASSERT_EQ(headerAnswer.size(), 292u);
        const Bytes header(headerAnswer.begin(), headerAnswer.end() - 2);
        const int channels = header[69] - '0';
        const int readings = (header[4] | (header[5] << 8)) / 2 / channels;
        ASSERT_EQ(readings, 4);
        const Bytes log = rig.transact(Read(0x0300, static_cast<std::uint16_t>(2 * readings * channels)));
        ASSERT_EQ(log.size(), static_cast<std::size_t>(2 * readings * channels + 2));

        const Channel ch0 = Descriptor(header, 0), ch1 = Descriptor(header, 1);
        for (int i = 0; i < readings; ++i) {
            const double r0 = log[2 * channels * i] | (log[2 * channels * i + 1] << 8);
            const double v0 = ch0.code == 1 ? Polynomial(ch0, r0) : ch0.code == 2 ? LogPolynomial(ch0, r0) : r0;
            EXPECT_GE(v0, c.low0);
            EXPECT_LE(v0, c.high0);
            if (channels < 2) continue;
            const double r1 = log[2 * channels * i + 2] | (log[2 * channels * i + 3] << 8);
            double v1 = 0;
            switch (ch1.code) {
            case 1: v1 = Polynomial(ch1, r1); break;
            case 2: v1 = LogPolynomial(ch1, r1); break;
            case 3: v1 = Compensated(ch1, r1, v0); break;
            case 4: v1 = Cross(ch1, r1, v0); break;
            case 6: {
                const double mA = Compensated(ch1, r1, 0);  // channel 0 of a code-6 tracer reads 0
                EXPECT_GE(mA, 4.0);
                EXPECT_LE(mA, 20.0);
                v1 = ch1.c[14] + (ch1.c[15] - ch1.c[14]) * (mA - 4) / 16;
                break;
            }
            default: ADD_FAILURE() << "sensor code " << ch1.code;
            }
            EXPECT_GE(v1, c.low1);
            EXPECT_LE(v1, c.high1);
        }
    }
}

}  // namespace
