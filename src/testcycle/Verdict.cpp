#include "testcycle/Verdict.h"

#include "base/Delay.h"
#include "base/NumberFormat.h"
#include "base/Panel.h"
#include "testcycle/Download.h"
#include "tracer/EnableButtons.h"
#include "tracer/HeaderRead.h"
#include "testcycle/TestCycle.h"
#include "tracer/Station.h"
#include "tracer/Units.h"

#include <memory>

namespace {

const char* const kReadingCaption = "Reading Tracer...";
const char* const kReadingStart = "Reading Tracer ";
const char* const kReadingEnd = "...";
const char* const kResultsCaption = " Results:";

const char* const kNoDataLogged = "No Data Logged by Tracer.";
const char* const kNoResponse = "No Response from Tracer.";
const char* const kDataCorruption = "Data Corruption detected in Tracer.";
const char* const kHeaderCorruption = "Header Corruption detected in this Tracer.";

const char* const kAcquiredReadings = "Acquired Readings:";
const char* const kBatteryRemaining = "Battery Remaining: ";
const char* const kPercent = " %";
const char* const kFirmwareRevision = "Firmware Revision: ";
const char* const kPass = "PASS";
const char* const kTab = "\t";

constexpr std::int16_t kResultOk = 0;
constexpr std::int16_t kResultNoResponse = 1;
constexpr std::int16_t kResultNoData = 2;
constexpr std::int16_t kResultDataCorrupt = 3;
constexpr std::int16_t kResultHeaderCorrupt = 4;

// A test run logs a handful of readings: 16 or more mean the run was not the one programmed.
constexpr std::int32_t kMostReadings = 15;
constexpr std::int32_t kTableRows = 3;

constexpr float kReadRetryPause = 1.0f;
constexpr float kAfterPassPause = 0.1f;

void ReadBack(Station& s) {
    OperatorState& w = s.operatorState;
    w.ReadResult = ReadTracerHeader(s);
    if (w.ReadResult != kResultOk) {
        Delay(s.clock, kReadRetryPause);
        w.ReadResult = ReadTracerHeader(s);
    }
}

void DownloadLog(Station& s) {
    OperatorState& w = s.operatorState;
    if (s.header.Info.HeaderCorrupt) {
        if (w.ReadResult == kResultOk) w.ReadResult = kResultHeaderCorrupt;  // no download
        return;
    }
    if (w.ReadResult != kResultOk) return;
    w.ReadResult = ReadTracerData(s);
    if (w.ReadResult != kResultOk) {
        Delay(s.clock, kReadRetryPause);
        w.ReadResult = ReadTracerData(s);
    }
}

// The rows of the PASS table for the first ReadingCount readings, appended to `table`: channel
// 0 as a temperature, then with two channels a tab and channel 1 as the tracer's second
// quantity. The formatters limit the readings in place. An index outside the reading arrays is
// a run-time error of the action; the rows made before it stay in the table.
void BuildReadingsTable(Station& s, std::string& table) {
    TracerHeader& h = s.header;
    const DisplaySettings& display = s.display;
    for (std::int32_t i = 0; i < h.Info.ReadingCount; ++i) {
        float& first = ElementAt(h.Readings0, i);
        table += FormatTemperature(display, first, true);
        if (h.Info.ChannelCount == 2) {
            if (h.Info.SensorKind == kSensorKindSecondTemperature) {
                table += kTab + FormatTemperature(display, ElementAt(h.Readings1, i), true);
            } else if (h.TracerVariant == kVariantHumidity) {
                table += kTab + FormatHumidity(display, ElementAt(h.Readings1, i), first, true);
            } else if (h.TracerVariant == kVariantPressure) {
                table += kTab + FormatPressure(display, ElementAt(h.Readings1, i), true);
            }
        }
        table += kCrLf;
    }
}

using SharedTable = std::shared_ptr<std::string>;

// The read-back announced in the window, with the hourglass up.
TickActions AnnounceReadingActions(const StepRefs& r) {
    return {
        [r] { r.panel.setText(TextBox::SN, kReadingCaption); return TickFlow::Next; },
        [r] {
            AppendStatus(r.station.panel,
                         std::string(kCrLf) + kReadingStart + r.info.SerialNumber + kReadingEnd);
            return TickFlow::Next;
        },
        [r] {
            r.panel.repaint(TextBox::Status);
            r.panel.repaint(TextBox::SN);
            return TickFlow::Next;
        },
        [r] { r.panel.setBusyPointer(true); return TickFlow::Next; },
    };
}

// The header and the log read back; more readings than a test run logs count as none.
TickActions ReadBackActions(const StepRefs& r) {
    return {
        [r] { ReadBack(r.station); return TickFlow::Next; },
        [r] { DownloadLog(r.station); return TickFlow::Next; },
        [r] { r.panel.setBusyPointer(false); return TickFlow::Next; },
        [r] {
            r.panel.setText(TextBox::SN, r.info.SerialNumber + kResultsCaption);
            return TickFlow::Next;
        },
        [r] {
            if (r.info.ReadingCount > kMostReadings) r.info.ReadingCount = 0;
            return TickFlow::Next;
        },
    };
}

// FAIL with its reason when the read-back brought no readings.
TickActions FailActions(const StepRefs& r) {
    return {
        [r] {
            if (r.operatorState.ReadResult == kResultOk && r.info.ReadingCount >= 1) {
                return TickFlow::Next;
            }
            const std::string reason = FailReason(r.operatorState.ReadResult, r.info.ReadingCount);
            if (!reason.empty()) {
                AppendStatus(r.station.panel, std::string(kCrLf) + reason + kCrLf + kAbortingTest);
            }
            r.cycle.failTest();
            return TickFlow::EndTick;
        },
    };
}

// PASS: the first readings, battery and revision. The table is built by one action and shown
// by the next: a table that fails part-way is still shown with the rows it has.
TickActions ShowReadingsActions(const StepRefs& r, const SharedTable& table) {
    return {
        [r] {
            if (r.info.ReadingCount > kTableRows) r.info.ReadingCount = kTableRows;
            return TickFlow::Next;
        },
        [r, table] { BuildReadingsTable(r.station, *table); return TickFlow::Next; },
        [r, table] {
            r.panel.setText(TextBox::Status,
                            kAcquiredReadings + std::string(kCrLf) + *table + kCrLf);
            return TickFlow::Next;
        },
        [r] {
            AppendStatus(r.station.panel, kBatteryRemaining +
                                        FormatFixed(r.info.BatteryRemaining, 1,
                                                    r.station.display.DecimalSeparator) +
                                        kPercent + kCrLf);
            return TickFlow::Next;
        },
        [r] {
            AppendStatus(r.station.panel, kFirmwareRevision + r.info.FirmwareRevision + kCrLf);
            return TickFlow::Next;
        },
    };
}

// The PASS result, the window handed back, and the cycle's end.
TickActions PassActions(const StepRefs& r) {
    return {
        [r] {
            r.panel.setText(TextBox::Result, kPass);
            r.panel.setResultColour(colours::kGreen);
            return TickFlow::Next;
        },
        [r] {
            r.panel.setTimerEnabled(false);
            EnableButtons(r.panel, true);
            r.panel.setFocus(Button::TestTracer);
            return TickFlow::Next;
        },
        [r] { Delay(r.station.clock, kAfterPassPause); return TickFlow::Next; },
        [r] {
            r.operatorState.ErrLine = 11;
            r.operatorState.TestPassed = true;
            r.cycle.passed();
            return TickFlow::Next;
        },
    };
}

}  // namespace

std::string FailReason(std::int16_t readResult, std::int32_t readingCount) {
    switch (readResult) {
        case kResultOk: return readingCount < 1 ? kNoDataLogged : "";
        case kResultNoResponse: return kNoResponse;
        case kResultNoData: return kNoDataLogged;
        case kResultDataCorrupt: return kDataCorruption;
        case kResultHeaderCorrupt: return kHeaderCorruption;
        default: return "";
    }
}

TickActions VerdictActions(CycleContext& cycle) {
    const StepRefs r(cycle);
    return Joined({AnnounceReadingActions(r), ReadBackActions(r), FailActions(r),
                   ShowReadingsActions(r, std::make_shared<std::string>()), PassActions(r)});
}
