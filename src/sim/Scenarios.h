#pragma once

#include "sim/SimTracer.h"

#include <optional>
#include <string>
#include <vector>

class SimCradle;

// The tracers (and cradles) a trainee or a test can put on the simulated interface.
struct ScenarioInfo {
    std::string name;         // e.g. "healthy"
    std::string description;  // one line for the demo's list
};

// Names (stable; tests and the demo use them):
//   healthy                  one channel, revision 'P', valid backup, no upgrade offered
//   needs-upgrade            answers a normal frame with the "VT5" marker, then talks with lead 0x55
//   alt-lead-only            silent to 0xFF-led frames, answers once the 0x55 lead is used
//   two-channel-temperature  ChannelCount 2, second temperature (variant 4)
//   humidity                 two channels, channel 0 sensor code 3 (variant 2)
//   pressure                 two channels, channel 0 sensor code 4 (variant 3)
//   ma-v-input               two channels, channel 0 sensor code 6 (variant 5)
//   reset                    status byte with bit 7 set (asks the battery question)
//   corrupt-header-backup    blank in the serial number, valid backup to restore from
//   corrupt-header-no-backup blank in the serial number, no backup
//   invalid-start-date       start date not a valid date value
//   erased                   erased tracer: 0xFF memory, NUL serial number
//   old-firmware             revision 'O' (below 'P'): no backup command
//   sibling-vt4              a sibling model whose answers begin with "VT4"
//   empty-cradle             a cradle with no tracer in it
//   no-interface             no device listed at all
//   two-interfaces           two radio interfaces ("CALDRIX ... VTRX") listed
//   no-logging               programs fine but logs no reading
//   too-many-readings        logs far faster than programmed (16 or more readings)
//   short-download           the log download answers short
//   garbled-download         the log download answers with a wrong checksum
std::vector<ScenarioInfo> Scenarios();

// Puts the scenario's tracer and devices on the cradle; `nowDate` is the local date and time
// (OLE date) the tracer's dates are made from. False for an unknown name.
bool LoadScenario(SimCradle& cradle, const std::string& name, double nowDate);

// The tracer that a scenario puts in the cradle; nothing for an unknown name or a scenario
// without a tracer (an empty cradle, no interface).
std::optional<SimTracer> ScenarioTracer(const std::string& name, double nowDate);

// A tray of tracers waiting for the cradle, one for each name, in order. Every tracer of a tray
// is another tracer: one whose scenario's serial number an earlier one has already gets the next
// free number after it (VT300123, VT300124, ...), in its header and in its backup. Nothing when
// a name gives no tracer.
std::optional<std::vector<SimTracer>> ScenarioTray(const std::vector<std::string>& names,
                                                   double nowDate);

// The serial number in a tracer's header.
std::string SimSerialNumber(const SimTracer& tracer);
