#include "sim/FrameSplitter.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kLeadNormal = 0xFF;
constexpr std::uint8_t kLeadAlternative = 0x55;
constexpr std::uint8_t kFrameStart = 0x21;
constexpr std::size_t kShortestFrame = 4;

bool IsLead(std::uint8_t byte) { return byte == kLeadNormal || byte == kLeadAlternative; }
}  // namespace

std::optional<std::vector<std::uint8_t>> FrameSplitter::push(std::uint8_t byte, double time) {
    if (!frame_.empty() && time - lastTime_ > kGapSeconds) frame_.clear();
    lastTime_ = time;

    switch (frame_.size()) {
    case 0:
        if (IsLead(byte)) frame_.push_back(byte);
        return std::nullopt;
    case 1:
        if (byte == kFrameStart) {
            frame_.push_back(byte);
        } else {
            frame_.clear();
            if (IsLead(byte)) frame_.push_back(byte);
        }
        return std::nullopt;
    case 2:
        frame_.push_back(byte);
        return std::nullopt;
    case 3:
        frame_.push_back(byte);
        expected_ = std::max<std::size_t>(static_cast<std::size_t>(byte) + 1, kShortestFrame);
        break;
    default:
        frame_.push_back(byte);
        break;
    }
    if (frame_.size() < expected_) return std::nullopt;
    std::vector<std::uint8_t> frame;
    frame.swap(frame_);
    return frame;
}
