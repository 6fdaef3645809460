// A whole firmware upgrade of the simulated tracer that needs it: the firmware file and the
// wire's faults come from the input, then the test run that follows a completed load.
//
// Input: the wire script, the file's form, then either the HEX text itself or a load address
// (2 bytes) and the image bytes, written as data records. The file is lengthened with blank
// lines to the shortest length a firmware file may have.

#include "FuzzSupport.h"
#include "WireScript.h"
#include "firmware/FirmwareUpgrade.h"
#include "firmware/HexImport.h"
#include "sim/SimTracer.h"
#include "support/HexFiles.h"
#include "support/SimStation.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Images of at most this many bytes keep a run short (17 blocks).
constexpr std::size_t kLargestImage = 1024;
// The load and the test run after it end within this much virtual time.
constexpr double kLongestTestRun = 60.0;

std::string FirmwareText(FuzzedDataProvider& in) {
    std::string text;
    if (in.ConsumeBool()) {
        text = in.ConsumeRemainingBytesAsString();
    } else {
        const auto address = in.ConsumeIntegral<std::uint16_t>();
        std::vector<std::uint8_t> image = in.ConsumeRemainingBytes<std::uint8_t>();
        if (image.size() > kLargestImage) image.resize(kLargestImage);
        text = hexfiles::DataRecords(image, address) + hexfiles::EndRecord();
    }
    if (text.size() < hex_import::kMinimumFileLength) {
        text.append(static_cast<std::size_t>(hex_import::kMinimumFileLength) - text.size(), '\n');
    }
    return text;
}

// The tracer's firmware space holds the image the file gives, and the tracer has rebooted.
bool TracerHoldsImage(SimTracer& tracer, const FirmwareImport& image) {
    if (image.outcome != HexImportOutcome::Imported || tracer.reboots() == 0) return false;
    const auto& space = tracer.firmware();
    for (std::int32_t i = 0; i < image.ImageLength; ++i) {
        const auto address = static_cast<std::size_t>((image.ImageStartAddress + 32768 + i) & 0xFFFF);
        if (space[address] != image.FirmwareImage[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    SimStation sim("needs-upgrade");
    TestCycle cycle(sim.station, [] { return 0.5; });
    FirmwareUpgrade upgrade(sim.station, cycle);
    FormLoad(sim.station);
    IdentifyTracer(sim.station);
    FUZZ_CHECK(sim.panel.isEnabled(Button::UpgradeFirmware));

    const WireScript script(in, 6);
    const std::string file = sim.folder.write("firmware.hex", FirmwareText(in)).string();
    sim.panel.fileChoice = file;
    sim.panel.textHistory.clear();
    script.install(sim.cradle, sim.clock);

    upgrade.Click();
    FUZZ_CHECK(!sim.panel.busy);
    const double end = sim.clock.now() + kLongestTestRun;
    while (sim.panel.timerEnabled() && sim.clock.now() < end) sim.clock.advance(0.25);
    FUZZ_CHECK(!sim.panel.timerEnabled());
    FUZZ_CHECK(sim.panel.isEnabled(Button::IdentifyTracer) &&
               sim.panel.isEnabled(Button::TestTracer) && sim.panel.isEnabled(Button::Exit));

    // A load is reported only when the tracer holds the firmware of the file.
    const auto& results = sim.panel.textHistory[TextBox::Result];
    const bool reported = std::find(results.begin(), results.end(), "SUCCESS") != results.end() ||
                          std::find(results.begin(), results.end(), "PASS") != results.end();
    if (reported) FUZZ_CHECK(TracerHoldsImage(sim.cradle.tracer(), ImportFirmwareFile(file)));
    return 0;
}
