#include "sim/Scenarios.h"

#include "base/VirtualClock.h"
#include "sim/HeaderImage.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"

#include <functional>
#include <limits>
#include <optional>
#include <set>

namespace {
// What the cradles list themselves as.
const char* const kCradleDescription = "VANTO USB Interface";
const char* const kRadioDescription = "CALDRIX VTRX USB Radio Interface";

constexpr double kBatteryAgeDays = 28.0;     // battery put in four weeks ago
constexpr double kLastRunAgeDays = 30.0;     // the last logging run was programmed before that
constexpr std::uint8_t kStatusReset = 0x80;  // bit 7: the tracer has reset

// --- Sensors: descriptors and raw counts that decode to plausible values ------------------------

// Linear temperature: -40 + 0.0025 x raw, so 25000 reads 22.5 degrees.
SimChannel LinearTemperature() {
    SimChannel c;
    c.sensorCode = 1;
    c.termCount = 1;
    c.coefficients[0] = -40.0f;
    c.coefficients[1] = 0.0025f;
    return c;
}

// Thermistor against a full-scale divider: resistance from the count, then a logarithmic fit
// that gives about 23 degrees at a count of 30000.
SimChannel Thermistor() {
    SimChannel c;
    c.sensorCode = 2;
    c.termCount = 1;
    c.coefficients[0] = 65535.0f;
    c.coefficients[1] = 263.2624f;
    c.coefficients[2] = -22.0f;
    return c;
}

// Channels whose count is the reading itself (whole degrees), beside a second sensor.
SimChannel RawCountTemperature(std::uint8_t sensorCode) {
    SimChannel c;
    c.sensorCode = sensorCode;
    c.termCount = 0;
    return c;
}

// Relative humidity compensated by the first channel's temperature: 0.002 x raw, so 25000 reads
// 50 % RH, plus a small temperature term.
SimChannel Humidity() {
    SimChannel c;
    c.sensorCode = 3;
    c.termCount = 6;
    c.coefficients[1] = 0.002f;
    c.coefficients[7] = 0.05f;
    return c;
}

// Absolute pressure: 0.001 x raw, so 14700 reads 14.7 PSIA, plus a small temperature term.
SimChannel Pressure() {
    SimChannel c;
    c.sensorCode = 4;
    c.termCount = 3;
    c.coefficients[1] = 0.001f;
    c.coefficients[4] = 0.0005f;
    return c;
}

// The loop-powered input's status channel; coefficient 11 = 2 marks a disconnect-checked input.
SimChannel MilliampStatus() {
    SimChannel c = RawCountTemperature(6);
    c.coefficients[11] = 2.0f;
    return c;
}

// A 4-20 mA input: 0.001 x raw milliamps (12000 is 12 mA), shown as 0..100 % of span.
SimChannel MilliampInput() {
    SimChannel c;
    c.sensorCode = 6;
    c.termCount = 1;
    c.coefficients[1] = 0.001f;
    c.coefficients[14] = 0.0f;
    c.coefficients[15] = 100.0f;
    return c;
}

std::uint16_t Wobble(std::uint32_t index) {
    static const std::uint16_t steps[4] = {0, 1, 2, 1};
    return steps[index % 4];
}

SimTracer::RawSource Counts(std::uint16_t base0, std::uint16_t step0, std::uint16_t base1,
                            std::uint16_t step1) {
    return [=](int channel, std::uint32_t index) {
        return static_cast<std::uint16_t>(channel == 0 ? base0 + step0 * Wobble(index)
                                                       : base1 + step1 * Wobble(index));
    };
}

// --- Tracers ------------------------------------------------------------------------------------------

struct Profile {
    char revision = 'P';
    std::string serial = "VT300123";
    std::string label = "SHIPPED ";
    std::string description = "VANTO TEMPERATURE TRACER";
    std::uint8_t status = 0;
    std::uint32_t wakeCount = 1500;
    std::optional<float> drainRate = 0.02f;
    int channels = 1;
    SimChannel channel0 = LinearTemperature();
    SimChannel channel1;
    SimTracer::RawSource counts = Counts(25000, 2, 30000, 3);
    bool backup = true;
};

HeaderImage BuildHeader(const Profile& p, double nowDate) {
    using namespace HeaderLayout;
    HeaderImage h(0x00);
    h.put8(kRevision, static_cast<std::uint8_t>(p.revision))
        .put24(WakeCount, p.wakeCount)
        .put16(kLoggedBytes, 0)
        .put24(StartDelay, 2)
        .put16(kInterval, 2)
        .put8(Status, p.status)
        .putDouble(kStartDate, nowDate - kLastRunAgeDays)
        .putText(Label, 8, p.label)
        .putDouble(BatteryDate, nowDate - kBatteryAgeDays)
        .putText(SerialNumber, 8, p.serial)
        .put8(ChannelCount, static_cast<std::uint8_t>('0' + p.channels))
        .putChannel(0, p.channel0)
        .putText(kDescription, 32, p.description);
    if (p.drainRate) {
        h.putFloat(DrainRate, *p.drainRate);
    } else {
        h.fill(DrainRate, 4, 0xFF);
    }
    if (p.channels == 2) {
        h.putChannel(1, p.channel1);
    } else {
        h.fill(kChannel1, kChannelSize, 0xFF);
    }
    return h;
}

// Puts the tracer of `p` in the cradle; `backupHeader` is what its backup holds when it has one.
void Install(SimCradle& cradle, const Profile& p, const HeaderImage& header,
             const HeaderImage& backupHeader) {
    SimTracer& tracer = cradle.tracer();
    tracer.setHeader(header.bytes());
    tracer.setRawSource(p.counts);
    if (p.backup) {
        tracer.setBackup(backupHeader.bytes());
    } else {
        tracer.clearBackup();
    }
}

void Install(SimCradle& cradle, const Profile& p, double nowDate) {
    const HeaderImage header = BuildHeader(p, nowDate);
    Install(cradle, p, header, header);
}

// --- The scenarios ---------------------------------------------------------------------------------

using Apply = std::function<void(SimCradle&, double)>;

struct Scenario {
    ScenarioInfo info;
    Apply apply;
};

Profile TwoChannels(const std::string& serial, const std::string& description,
                    SimChannel channel0, SimChannel channel1, SimTracer::RawSource counts) {
    Profile p;
    p.serial = serial;
    p.description = description;
    p.channels = 2;
    p.channel0 = channel0;
    p.channel1 = channel1;
    p.counts = std::move(counts);
    return p;
}

// A tracer whose header was damaged after its backup was made: the backup holds the sound one.
void InstallDamaged(SimCradle& cradle, double nowDate, bool backup,
                    const std::function<void(HeaderImage&)>& damage) {
    Profile p;
    p.serial = backup ? "VT300311" : "VT300312";
    p.backup = backup;
    const HeaderImage sound = BuildHeader(p, nowDate);
    HeaderImage damaged = sound;
    damage(damaged);
    Install(cradle, p, damaged, sound);
}

const std::vector<Scenario>& AllScenarios() {
    static const std::vector<Scenario> all = {
        {{"healthy", "One channel, revision P, valid backup, no upgrade offered"},
         [](SimCradle& c, double now) { Install(c, Profile{}, now); }},

        {{"needs-upgrade", "Answers normal frames with the VT5 marker; firmware upgrade offered"},
         [](SimCradle& c, double now) {
             Profile p;
             p.revision = 'R';
             p.serial = "VT500456";
             c.tracer().setLeadMode(SimTracer::LeadMode::NeedsVT5);
             c.tracer().setBackupMarker('V', '5');
             Install(c, p, now);
         }},

        {{"alt-lead-only", "Silent to normal frames, answers the alternative lead"},
         [](SimCradle& c, double now) {
             Profile p;
             p.revision = 'Q';
             p.serial = "VT300789";
             c.tracer().setLeadMode(SimTracer::LeadMode::AltLeadOnly);
             Install(c, p, now);
         }},

        {{"two-channel-temperature", "Two temperature channels (variant 4)"},
         [](SimCradle& c, double now) {
             Install(c,
                     TwoChannels("VT320201", "VANTO DUAL TEMPERATURE TRACER", LinearTemperature(),
                                 Thermistor(), Counts(25000, 2, 30000, 3)),
                     now);
         }},

        {{"humidity", "Temperature and relative humidity (variant 2)"},
         [](SimCradle& c, double now) {
             Install(c,
                     TwoChannels("VT330301", "VANTO HUMIDITY TRACER", RawCountTemperature(3),
                                 Humidity(), Counts(22, 1, 25000, 20)),
                     now);
         }},

        {{"pressure", "Temperature and absolute pressure (variant 3)"},
         [](SimCradle& c, double now) {
             Install(c,
                     TwoChannels("VT340401", "VANTO PRESSURE TRACER", RawCountTemperature(4),
                                 Pressure(), Counts(23, 0, 14700, 1)),
                     now);
         }},

        {{"ma-v-input", "4-20 mA input (variant 5)"},
         [](SimCradle& c, double now) {
             Install(c,
                     TwoChannels("VT360601", "VANTO MILLIAMP TRACER", MilliampStatus(),
                                 MilliampInput(), Counts(12000, 1, 12000, 5)),
                     now);
         }},

        {{"reset", "Status byte reports a reset: the battery question is asked"},
         [](SimCradle& c, double now) {
             Profile p;
             p.serial = "VT300555";
             p.status = kStatusReset;
             p.drainRate.reset();
             Install(c, p, now);
         }},

        {{"corrupt-header-backup", "Blank in the serial number, valid backup to restore from"},
         [](SimCradle& c, double now) {
             InstallDamaged(c, now, true, [](HeaderImage& h) {
                 h.putText(HeaderLayout::SerialNumber, 8, "VT30 311");
             });
         }},

        {{"corrupt-header-no-backup", "Blank in the serial number, no backup"},
         [](SimCradle& c, double now) {
             InstallDamaged(c, now, false, [](HeaderImage& h) {
                 h.putText(HeaderLayout::SerialNumber, 8, "VT30 312");
             });
         }},

        {{"invalid-start-date", "Start date is not a valid date value"},
         [](SimCradle& c, double now) {
             InstallDamaged(c, now, true, [](HeaderImage& h) {
                 h.putDouble(HeaderLayout::kStartDate, std::numeric_limits<double>::quiet_NaN());
             });
         }},

        {{"erased", "Erased tracer: memory all 0xFF, serial number all NUL"},
         [](SimCradle& c, double) {
             HeaderImage h(0xFF);
             h.fill(HeaderLayout::SerialNumber, 8, 0x00);
             c.tracer().setHeader(h.bytes());
             c.tracer().clearBackup();
         }},

        {{"old-firmware", "Revision O: knows no backup command"},
         [](SimCradle& c, double now) {
             Profile p;
             p.revision = 'O';
             p.serial = "VT300042";
             p.drainRate.reset();
             p.backup = false;
             Install(c, p, now);
         }},

        {{"sibling-vt4", "A sibling model: answers begin with VT4"},
         [](SimCradle& c, double now) {
             Profile p;
             p.serial = "VT400077";
             c.tracer().setSiblingVt4(true);
             Install(c, p, now);
         }},

        {{"empty-cradle", "A cradle with no tracer in it"},
         [](SimCradle& c, double) { c.setTracerPresent(false); }},

        {{"no-interface", "No USB device listed at all"},
         [](SimCradle& c, double) { c.setDevices({}); }},

        {{"two-interfaces", "Two radio interfaces listed"},
         [](SimCradle& c, double now) {
             c.setDevices({kRadioDescription, kRadioDescription}, 0);
             Install(c, Profile{}, now);
         }},

        {{"no-logging", "Accepts programming but logs no reading"},
         [](SimCradle& c, double now) {
             Install(c, Profile{}, now);
             c.tracer().setLoggingEnabled(false);
         }},

        {{"too-many-readings", "Logs every 0.25 s whatever was programmed"},
         [](SimCradle& c, double now) {
             Install(c, Profile{}, now);
             c.tracer().setLogIntervalOverride(0.25);
         }},

        {{"short-download", "Answers every log download short"},
         [](SimCradle& c, double now) {
             Install(c, Profile{}, now);
             c.tracer().setLogReadFault(SimTracer::LogReadFault::Short);
         }},

        {{"garbled-download", "Answers every log download with a wrong checksum"},
         [](SimCradle& c, double now) {
             Install(c, Profile{}, now);
             c.tracer().setLogReadFault(SimTracer::LogReadFault::Garbled);
         }},
    };
    return all;
}
}  // namespace

std::vector<ScenarioInfo> Scenarios() {
    std::vector<ScenarioInfo> infos;
    for (const Scenario& s : AllScenarios()) infos.push_back(s.info);
    return infos;
}

namespace {
// The next serial number: the digits at its end counted on by one ("VT300129" -> "VT300130").
std::string NextSerialNumber(std::string serial) {
    for (std::size_t i = serial.size(); i-- > 0;) {
        if (serial[i] < '0' || serial[i] > '9') break;
        if (serial[i] != '9') {
            ++serial[i];
            return serial;
        }
        serial[i] = '0';
    }
    return serial;
}

void PutSerialNumber(std::vector<std::uint8_t>& header, const std::string& serial) {
    for (std::size_t i = 0; i < 8 && HeaderLayout::SerialNumber + i < header.size(); ++i) {
        header[HeaderLayout::SerialNumber + i] =
            static_cast<std::uint8_t>(i < serial.size() ? serial[i] : ' ');
    }
}

void SetSerialNumber(SimTracer& tracer, const std::string& serial) {
    std::vector<std::uint8_t> header = tracer.header();
    PutSerialNumber(header, serial);
    tracer.setHeader(header);
    if (tracer.hasBackup()) {
        std::vector<std::uint8_t> backup = *tracer.backup();
        PutSerialNumber(backup, serial);
        tracer.setBackup(backup);
    }
}
}  // namespace

std::string SimSerialNumber(const SimTracer& tracer) {
    const std::vector<std::uint8_t> header = tracer.header();
    return std::string(header.begin() + HeaderLayout::SerialNumber,
                       header.begin() + HeaderLayout::SerialNumber + 8);
}

std::optional<SimTracer> ScenarioTracer(const std::string& name, double nowDate) {
    // The scenario is set up on a cradle of its own, and its tracer taken from there.
    VirtualClock clock;
    SimCradle cradle(clock);
    if (!LoadScenario(cradle, name, nowDate) || !cradle.tracerPresent()) return std::nullopt;
    return cradle.tracer();
}

std::optional<std::vector<SimTracer>> ScenarioTray(const std::vector<std::string>& names,
                                                   double nowDate) {
    std::vector<SimTracer> tray;
    std::set<std::string> used;
    for (const std::string& name : names) {
        std::optional<SimTracer> tracer = ScenarioTracer(name, nowDate);
        if (!tracer) return std::nullopt;
        std::string serial = SimSerialNumber(*tracer);
        if (used.count(serial) > 0) {
            while (used.count(serial) > 0) serial = NextSerialNumber(serial);
            SetSerialNumber(*tracer, serial);
        }
        used.insert(serial);
        tray.push_back(std::move(*tracer));
    }
    return tray;
}

bool LoadScenario(SimCradle& cradle, const std::string& name, double nowDate) {
    for (const Scenario& s : AllScenarios()) {
        if (s.info.name != name) continue;
        // A fresh tracer in a single cradle, then whatever the scenario changes.
        cradle.tracer() = SimTracer();
        cradle.setDevices({kCradleDescription}, 0);
        cradle.setPlugged(true);
        cradle.setTracerPresent(true);
        s.apply(cradle, nowDate);
        return true;
    }
    return false;
}
