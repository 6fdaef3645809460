#include "testcycle/ProgramStep.h"

#include "base/Delay.h"
#include "base/Panel.h"
#include "testcycle/Programming.h"
#include "testcycle/WholeSeconds.h"
#include "testcycle/TestCycle.h"
#include "tracer/Station.h"

#include <memory>

namespace {

const char* const kProgrammingStart = "Programming Tracer ";
const char* const kProgrammingEnd = "...";
const char* const kNoProgramResponse = "No Response to Load Program Parameters Command.";

// The settings of the logging run.
const char* const kTestLabel = "IMALIVE ";
constexpr std::int32_t kTestSampleInterval = 2;
constexpr std::int64_t kStartAfterSeconds = 2;

constexpr float kRetryPause = 1.1f;
constexpr float kAfterProgramPause = 1.0f;

void SetStartTime(Station& station) {
    station.ProgramInfo.StartTime = LocalDateInWholeSeconds(station.localTime, kStartAfterSeconds);
}

}  // namespace

TickActions ProgramStepActions(CycleContext& cycle) {
    const StepRefs r(cycle);
    auto status = std::make_shared<std::int16_t>(1);

    return {
        [r] { r.operatorState.ErrLine = 5; return TickFlow::Next; },
        [r] {
            AppendStatus(r.station.panel, std::string(kCrLf) + kProgrammingStart + r.info.SerialNumber +
                                        kProgrammingEnd);
            r.panel.repaint(TextBox::Status);
            return TickFlow::Next;
        },
        [r] { LoadProgramInfo(r.station); return TickFlow::Next; },
        [r] {
            SetStartTime(r.station);
            r.station.ProgramInfo.TracerLabel = kTestLabel;
            r.station.ProgramInfo.SampleInterval = kTestSampleInterval;
            return TickFlow::Next;
        },
        [r, status] {
            *status = ProgramTracer(r.station);
            if (*status != program_status::Programmed) {
                Delay(r.station.clock, kRetryPause);
                SetStartTime(r.station);
                *status = ProgramTracer(r.station);
            }
            return TickFlow::Next;
        },
        [r] { Delay(r.station.clock, kAfterProgramPause); return TickFlow::Next; },
        [r, status] {
            if (*status == program_status::Programmed) {
                Delay(r.station.clock, static_cast<float>(r.cycle.nextPause()));
                r.operatorState.ErrLine = 7;
                return TickFlow::Next;
            }
            AppendStatus(r.station.panel,
                         std::string(kCrLf) + kNoProgramResponse + kCrLf + kAbortingTest);
            r.cycle.failTest();
            return TickFlow::EndTick;
        },
    };
}
