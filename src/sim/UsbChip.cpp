#include "sim/UsbChip.h"

#include "sim/SimByteStream.h"

#include <algorithm>
#include <cmath>

void UsbChip::setLatencyTimerMs(int milliseconds) {
    latencyMs_ = std::clamp(milliseconds, kShortestLatencyMs, kLongestLatencyMs);
    nextExpiry_ = firstExpiryFrom(now_);
}

void UsbChip::setTimerPhase(double phase) {
    phase_ = phase;
    nextExpiry_ = firstExpiryFrom(now_);
}

std::int64_t UsbChip::firstExpiryFrom(double time) const {
    auto index = static_cast<std::int64_t>(std::ceil((time - phase_) / latency()));
    // Rounding may leave the index one off either way.
    while (expiry(index) < time) ++index;
    while (expiry(index - 1) >= time) --index;
    return index;
}

void UsbChip::send(double time) {
    for (const TimedByte& b : held_) delivered_.push_back({time, b.byte});
    held_.clear();
}

void UsbChip::runTimer(double limit, bool inclusive) {
    for (;;) {
        if (held_.empty()) {
            // Expiries with nothing held send only a status packet: skip them.
            std::int64_t next = firstExpiryFrom(limit);
            if (inclusive && expiry(next) <= limit) ++next;
            nextExpiry_ = std::max(nextExpiry_, next);
            return;
        }
        const double at = expiry(nextExpiry_);
        if (inclusive ? at > limit : at >= limit) return;
        send(at);
        ++nextExpiry_;
    }
}

void UsbChip::advanceTo(double time) {
    time = std::max(time, now_);
    for (const SimByteStream::TimedByte& b : line_.takeDue(time)) {
        runTimer(b.due, false);
        held_.push_back({b.due, b.byte});
        if (held_.size() >= kPacketBytes) send(b.due);
    }
    runTimer(time, true);
    now_ = time;
}

std::size_t UsbChip::queued(double time) {
    advanceTo(time);
    return delivered_.size();
}

std::size_t UsbChip::held(double time) {
    advanceTo(time);
    return held_.size();
}

std::size_t UsbChip::read(double time, std::uint8_t* out, std::size_t max) {
    advanceTo(time);
    const std::size_t count = std::min(max, delivered_.size());
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = delivered_.front().byte;
        delivered_.pop_front();
    }
    return count;
}

std::vector<UsbChip::TimedByte> UsbChip::takeDelivered(double time) {
    advanceTo(time);
    std::vector<TimedByte> bytes(delivered_.begin(), delivered_.end());
    delivered_.clear();
    return bytes;
}

void UsbChip::purgeReceived(double time, PurgeReach reach) {
    advanceTo(time);
    delivered_.clear();
    if (reach == PurgeReach::ChipAndComputer) held_.clear();
}

void UsbChip::clear(double time) {
    advanceTo(time);
    delivered_.clear();
    held_.clear();
}
