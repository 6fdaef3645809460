#include "testcycle/CountdownStep.h"

#include "base/Panel.h"
#include "tracer/Station.h"

#include <string>

namespace {

const char* const kAcquiringData = "Acquiring Data...";
const char* const kSecondsRemaining = " seconds remaining.";

constexpr std::int16_t kFirstCountdownStep = 3;

}  // namespace

TickActions CountdownActions(CycleContext& cycle, std::int16_t step) {
    const StepRefs r(cycle);
    if (step == kFirstCountdownStep) {
        return {
            [r] {
                AppendStatus(r.station.panel, std::string(kCrLf) + kAcquiringData);
                return TickFlow::Next;
            },
            // The first count repeats the next one: 6 is shown at steps 3 and 4.
            [r, step] {
                r.panel.setText(TextBox::SN, std::to_string(9 - step) + kSecondsRemaining);
                return TickFlow::Next;
            },
        };
    }
    return {
        [r, step] {
            r.panel.setText(TextBox::SN, std::to_string(10 - step) + kSecondsRemaining);
            return TickFlow::Next;
        },
        [r, step] {
            if (step == 6) r.operatorState.ErrLine = 8;
            if (step == 9) r.operatorState.ErrLine = 9;
            return TickFlow::Next;
        },
    };
}
