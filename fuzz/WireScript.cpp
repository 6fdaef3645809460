#include "WireScript.h"

#include "base/VirtualClock.h"
#include "sim/SimTracer.h"
#include "support/WatchedCradle.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <memory>

namespace {
// The driver calls a knob can make fail.
constexpr DriverCall kCalls[] = {DriverCall::GetQueueStatus, DriverCall::Read,
                                 DriverCall::Write,          DriverCall::Purge,
                                 DriverCall::Open,           DriverCall::ListDevicesCount,
                                 DriverCall::SetBaudRate,    DriverCall::SetDtr,
                                 DriverCall::GetModemStatus};

enum Knob : std::uint8_t {
    Drop,
    Delay,
    Garble,
    Truncate,
    PullCable,
    PullCableForAWhile,
    FailCall,
    EmptyCradle,
    RefuseBackup,
    LeaveBlockUnacknowledged,
    LeaveRebootUnanswered,
    RebootExtraByte,
    CorruptReadBack,
    KnobCount
};
}  // namespace

WireScript::WireScript(FuzzedDataProvider& in, int maxEvents) {
    const int count = in.ConsumeIntegralInRange<int>(0, maxEvents);
    for (int i = 0; i < count; ++i) {
        Event e;
        e.frame = in.ConsumeIntegral<std::uint8_t>();
        e.knob = static_cast<std::uint8_t>(in.ConsumeIntegral<std::uint8_t>() % KnobCount);
        e.count = in.ConsumeIntegralInRange<int>(1, 4);
        e.parameter = in.ConsumeIntegral<std::uint8_t>();
        events_.push_back(e);
    }
}

void WireScript::install(WatchedCradle& cradle, VirtualClock& clock) const {
    auto frames = std::make_shared<int>(0);
    cradle.beforeWrite = [&cradle, &clock, frames, events = events_](const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() < 4) return;  // the lone lead byte
        const int number = (*frames)++;
        for (const Event& e : events) {
            if (e.frame == number) arm(e, cradle, clock);
        }
    };
}

void WireScript::arm(const Event& e, WatchedCradle& cradle, VirtualClock& clock) {
    SimTracer& tracer = cradle.tracer();
    switch (e.knob) {
        case Drop:
            cradle.dropAnswers(e.count);
            break;
        case Delay:
            cradle.delayAnswers(e.count, e.parameter / 50.0);
            break;
        case Garble:
            cradle.garbleAnswers(e.count);
            break;
        case Truncate:
            cradle.truncateAnswers(e.count, 1 + e.parameter % 16);
            break;
        case PullCable:
            cradle.unplugAfterFrames(1);
            break;
        case PullCableForAWhile:
            cradle.unplugAfterFrames(1);
            clock.schedule(clock.now() + 0.1 + e.parameter / 20.0, [&cradle] { cradle.setPlugged(true); });
            break;
        case FailCall:
            cradle.failCall(kCalls[e.parameter % std::size(kCalls)], e.count);
            break;
        case EmptyCradle:
            cradle.setTracerPresent(!cradle.tracerPresent());
            break;
        case RefuseBackup:
            tracer.refuseBackup(e.count);
            break;
        case LeaveBlockUnacknowledged:
            tracer.leaveBlockUnacknowledged(e.parameter, e.count);
            break;
        case LeaveRebootUnanswered:
            tracer.leaveRebootUnanswered(e.count);
            break;
        case RebootExtraByte:
            tracer.answerRebootWithExtraByte(true);
            break;
        case CorruptReadBack:
            tracer.corruptReadBack(e.parameter);
            break;
        default:
            break;
    }
}
