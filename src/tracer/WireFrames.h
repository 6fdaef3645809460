#pragma once

#include "link/WireBytes.h"

#include <cstdint>
#include <optional>
#include <vector>

class Codecs;
struct FrameBuffers;
struct TracerInfo;

// The frames the program sends to the tracer, each built in TxBuf from index 0 with TxLen set:
// lead byte, frame start '!', command letter, count of the frame bytes after the lead (load
// mode: one less), then the command's fields, 16-bit values low byte first. SendCommand puts the
// alternative lead in place of the first byte itself; the firmware frames carry it already.
namespace wire {

inline constexpr std::uint8_t kFrameStart = 0x21;  // '!'

// Command letters.
inline constexpr std::uint8_t kReadCommand = 0x52;      // 'R'
inline constexpr std::uint8_t kWriteCommand = 0x57;     // 'W'
inline constexpr std::uint8_t kBackupCommand = 0x62;    // 'b'
inline constexpr std::uint8_t kRestartCommand = 0x5A;   // 'Z': RAM write, reboot
inline constexpr std::uint8_t kLoadModeCommand = 0x51;  // 'Q'

// A read or write frame: lead, start, letter, count, 16-bit address, then its fields.
inline constexpr std::int32_t kAddressAt = 4;
inline constexpr std::int32_t kWriteDataAt = 6;
inline constexpr std::int32_t kReadFrameLength = 8;

// Where the tracer keeps the marker of its memory backup: two bytes, "V3" or "V5".
inline constexpr std::int32_t kBackupMarkerAddress = 0x0208;
inline constexpr std::int32_t kBackupMarkerLength = 2;
// The parameter of the backup command (sent twice): make the backup, or restore from it.
inline constexpr std::uint8_t kMakeBackup = 0x62;     // 'b'
inline constexpr std::uint8_t kRestoreBackup = 0x72;  // 'r'

// Firmware load.
inline constexpr std::int32_t kBlockSize = 64;
inline constexpr std::uint8_t kLoadModeEnter = 0x00;
inline constexpr std::uint8_t kLoadModeLeave = 0x80;
// The reboot's acknowledgement, exactly these five bytes.
inline constexpr std::uint8_t kRebootAnswer[] = {'R', 'E', 'S', 'E', 'T'};

}  // namespace wire

// Read of `byteCount` bytes at `address`: 0xFF '!' 'R' 7, address, count (written with the
// codecs). TxBuf 8 bytes.
void BuildReadFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t address, std::int32_t byteCount);

// Read of the backup marker (two bytes at 0x0208). TxBuf 9 bytes, TxLen 8.
void BuildMarkerQueryFrame(FrameBuffers& buf);

// Write of `dataBytes` bytes at `address`: 0xFF '!' 'W', count, address (written with the
// codecs); the caller puts the data from wire::kWriteDataAt on. TxBuf as long as the frame.
void BuildWriteFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t address, std::int32_t dataBytes);

// The programming frame: a 30-byte write at address 0 whose bytes 6 to 29 mirror header offsets
// 4 to 27: logged-byte count 0, `startDelay` in three bytes, the sample interval, status byte 0,
// the start time and the label of `program`.
void BuildProgramFrame(FrameBuffers& buf, Codecs& codecs, const TracerInfo& program,
                       std::int32_t startDelay);

// The backup command: 0xFF '!' 'b' 5, `parameter` twice (wire::kMakeBackup, kRestoreBackup; 0
// for neither). TxBuf 7 bytes, TxLen 6.
void BuildBackupFrame(FrameBuffers& buf, std::uint8_t parameter);

// RAM write: 0xFF '!' 'Z' 4, one parameter byte 0. TxBuf 6 bytes, TxLen 5.
void BuildRamWriteFrame(FrameBuffers& buf);

// The tracer's address of a signed 16-bit file address: the address plus 32,768, or nothing
// when that falls outside 0 to 65,535.
std::optional<std::uint16_t> TracerAddress(std::int32_t signedAddress);

// Block write: 0x55 '!' 'W' 0x45, address low and high, the 64 bytes of `image` from `position`.
// False (nothing built) when the address is out of range or the block passes the image's end.
bool BuildBlockFrame(FrameBuffers& buf, const std::vector<std::uint8_t>& image,
                     std::int32_t position, std::int32_t blockAddress);

// Read-back of `length` bytes from the image's start: 0x55 '!' 'R' 7, address, length.
// False when the address is out of range or the length does not fit in 16 bits.
bool BuildReadBackFrame(FrameBuffers& buf, std::int32_t startAddress, std::int32_t length);

// Reboot into the new firmware: 0x55 '!' 'Z' 0x0A "NEWFW", then the acknowledged block count
// in two bytes, low byte first (written with the codecs).
void BuildRebootFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t blocksLoaded);

// Load mode on (wire::kLoadModeEnter) or off (kLoadModeLeave): 0xFF '!' 'Q' 5, parameter, 0, 0.
void BuildLoadModeFrame(FrameBuffers& buf, std::uint8_t parameter);
