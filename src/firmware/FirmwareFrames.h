#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct FrameBuffers;
class Codecs;

// The frames of a firmware load, built in TxBuf from index 0 with TxLen set.
namespace firmware_frames {
constexpr std::int32_t BlockSize = 64;
constexpr std::int32_t BlockFrameLength = 70;
constexpr std::int32_t ReadBackFrameLength = 8;
constexpr std::int32_t RebootFrameLength = 11;
constexpr std::int32_t LoadModeFrameLength = 7;

constexpr std::uint8_t LoadModeEnter = 0x00;
constexpr std::uint8_t LoadModeLeave = 0x80;

// The reboot's acknowledgement, exactly these five bytes.
constexpr std::uint8_t RebootAnswer[] = {'R', 'E', 'S', 'E', 'T'};
}  // namespace firmware_frames

// The tracer's address of a signed 16-bit file address: the address plus 32,768, or nothing
// when that falls outside 0 to 65,535.
std::optional<std::uint16_t> TracerAddress(std::int32_t signedAddress);

// Block write: 0x55 0x21 'W' 0x45, address low and high, the 64 bytes of `image` from `position`.
// False (nothing built) when the address is out of range or the block passes the image's end.
bool BuildBlockFrame(FrameBuffers& buf, const std::vector<std::uint8_t>& image,
                     std::int32_t position, std::int32_t blockAddress);

// Read-back of `length` bytes from the image's start: 0x55 0x21 'R' 0x07, address, length.
// False when the address is out of range or the length does not fit in 16 bits.
bool BuildReadBackFrame(FrameBuffers& buf, std::int32_t startAddress, std::int32_t length);

// Reboot into the new firmware: 0x55 0x21 'Z' 0x0A "NEWFW", then the acknowledged block count
// in two bytes, low byte first (written with the codecs).
void BuildRebootFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t blocksLoaded);

// Load mode on (LoadModeEnter) or off (LoadModeLeave): 0xFF 0x21 'Q' 0x05, parameter, 0, 0.
void BuildLoadModeFrame(FrameBuffers& buf, std::uint8_t parameter);
