#pragma once

#include <cstdint>

// The bytes of the wire that the link itself writes and recognises. The frames built on them are
// in tracer/WireFrames.h.
namespace wire {

// Every frame starts with the lead byte. A tracer that answers with the mode marker wants the
// alternative lead in its place, after the lead byte sent on its own.
inline constexpr std::uint8_t kLeadByte = 0xFF;
inline constexpr std::uint8_t kAlternativeLead = 0x55;  // 'U'

// The three bytes with which a tracer asks for the alternative lead.
inline constexpr std::uint8_t kModeMarker[] = {'V', 'T', '5'};
inline constexpr std::int32_t kModeMarkerLength = 3;

// The cradle ends its echo of a frame with these two bytes ("HV").
inline constexpr std::uint8_t kEchoEndH = 0x48;
inline constexpr std::uint8_t kEchoEndV = 0x56;

// An acknowledgement: the two-byte checksum of the frame's payload.
inline constexpr std::int32_t kChecksumBytes = 2;

}  // namespace wire
