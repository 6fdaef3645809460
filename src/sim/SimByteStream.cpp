#include "sim/SimByteStream.h"

#include <algorithm>

namespace {
// The cradle's end-of-echo mark after every complete frame.
const std::vector<std::uint8_t> kEndOfEcho = {'H', 'V'};
constexpr double kNever = std::numeric_limits<double>::infinity();
}  // namespace

void SimByteStream::write(double time, const std::uint8_t* data, std::size_t length) {
    advanceTo(time);
    if (!connected_ || data == nullptr) return;
    double start = std::max(time, toCradleFree_);
    for (std::size_t i = 0; i < length; ++i) {
        start += kByteSeconds;
        toCradle_.push_back({start, data[i]});
    }
    toCradleFree_ = std::max(toCradleFree_, start);
}

void SimByteStream::advanceTo(double time) {
    while (connected_) {
        const double nextByte = toCradle_.empty() ? kNever : toCradle_.front().due;
        const double nextAnswer = answers_.empty() ? kNever : answers_.begin()->first;
        if (std::min(nextByte, nextAnswer) > time) break;
        if (nextByte <= nextAnswer) {
            const TimedByte sent = toCradle_.front();
            toCradle_.pop_front();
            passByte(sent);
        } else {
            auto answer = answers_.begin();
            const double start = answer->first;
            const std::vector<std::uint8_t> bytes = std::move(answer->second);
            answers_.erase(answer);
            emit(start, bytes);
        }
    }
    tracer_.advanceTo(time);
}

void SimByteStream::setTracerPresent(bool present) {
    // Answers still waiting for the tracer's delay have not begun: they go with the tracer.
    if (!present) answers_.clear();
    tracerPresent_ = present;
}

void SimByteStream::passByte(const TimedByte& sent) {
    // The echo runs alongside the byte itself: it has arrived when the byte has gone out.
    emit(sent.due - kByteSeconds, {sent.byte});
    if (auto frame = splitter_.push(sent.byte, sent.due)) frameComplete(*frame, sent.due);
}

void SimByteStream::frameComplete(const std::vector<std::uint8_t>& frame, double time) {
    ++framesPassed_;
    emit(time, kEndOfEcho);
    std::optional<SimAnswer> answer;
    if (tracerPresent_) answer = tracer_.receiveFrame(frame, time);

    if (disconnectAfterFrames_ > 0 && --disconnectAfterFrames_ == 0) {
        pullCable(time);
        return;
    }
    if (!answer) return;
    if (answer->unplugCradle) {
        pullCable(time);
        return;
    }
    if (!faults_.apply(*answer) || answer->bytes.empty()) return;
    answers_.emplace(time + std::max(0.0, answer->delay), std::move(answer->bytes));
}

void SimByteStream::emit(double readyStart, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t byte : bytes) {
        const double start = std::max(readyStart, toPcFree_);
        toPcFree_ = start + kByteSeconds;
        toPc_.push_back({toPcFree_, byte});
    }
}

void SimByteStream::pullCable(double time) {
    disconnect(time);
    disconnectEvent_ = time;
}

std::optional<double> SimByteStream::takeDisconnectEvent() {
    std::optional<double> event = disconnectEvent_;
    disconnectEvent_.reset();
    return event;
}

void SimByteStream::disconnect(double time) {
    connected_ = false;
    toCradle_.clear();
    toPc_.clear();
    answers_.clear();
    splitter_.reset();
    // The bytes that kept either line busy are gone with the cable, so both lines are free now:
    // after a replug nothing queues behind an answer that was lost on the way.
    toCradleFree_ = time;
    toPcFree_ = time;
}

void SimByteStream::reconnect() {
    connected_ = true;
    disconnectAfterFrames_ = 0;
}

std::vector<SimByteStream::TimedByte> SimByteStream::takeDue(double time) {
    advanceTo(time);
    std::vector<TimedByte> due;
    while (!toPc_.empty() && toPc_.front().due <= time) {
        due.push_back(toPc_.front());
        toPc_.pop_front();
    }
    return due;
}

void SimByteStream::discardUnsent(double time) {
    advanceTo(time);
    toCradle_.clear();
    toCradleFree_ = time;
}

double SimByteStream::nextDueTime() const {
    double next = kNever;
    if (!toPc_.empty()) next = std::min(next, toPc_.front().due);
    if (!toCradle_.empty()) next = std::min(next, toCradle_.front().due);
    if (!answers_.empty()) next = std::min(next, answers_.begin()->first);
    return next;
}
