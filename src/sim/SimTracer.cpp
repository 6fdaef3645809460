#include "sim/SimTracer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint8_t kLeadNormal = 0xFF;

// The three bytes a tracer that wants the alternative lead answers to a normal frame.
const std::vector<std::uint8_t> kVt5Marker = {'V', 'T', '5'};
// What a sibling model answers: its "VT4" identification, not a header.
const std::vector<std::uint8_t> kVt4Identification = {'V', 'T', '4', '-', 'R', '2', ' ',
                                                      'V', 'T', '4', '0', '0', '0', '7', '7'};
// The reboot command's text and its acknowledgement.
const std::vector<std::uint8_t> kRebootCommand = {'N', 'E', 'W', 'F', 'W'};
const std::vector<std::uint8_t> kRebootAnswer = {'R', 'E', 'S', 'E', 'T'};

constexpr std::uint8_t kLoadModeEnter = 0x00;
constexpr std::uint8_t kLoadModeLeave = 0x80;
constexpr std::uint8_t kStatusResetBit = 0x80;
constexpr std::uint32_t kWakeCountMask = 0xFFFFFF;
// A reading due at exactly its time is logged even when the clock's rounding lands a hair early.
constexpr double kTimeSlack = 1e-9;

std::uint16_t Sum16(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum = (sum + bytes[i]) & 0xFFFFu;
    return static_cast<std::uint16_t>(sum);
}

// A raw count that moves a little from reading to reading, as a real sensor does.
std::uint16_t DefaultRaw(int channel, std::uint32_t index) {
    static const std::uint16_t wobble[4] = {0, 3, 6, 3};
    const std::uint16_t base = channel == 0 ? 25000 : 30000;
    return static_cast<std::uint16_t>(base + wobble[index % 4]);
}
}  // namespace

SimTracer::SimTracer()
    : memory_(kMemorySize, 0xFF), firmware_(kMemorySize, 0xFF), rawSource_(DefaultRaw) {}

// --- Frames -------------------------------------------------------------------------------------

std::uint16_t SimTracer::Frame::word(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint16_t SimTracer::Frame::payloadSum() const {
    return bytes.size() > 6 ? Sum16(bytes.data() + 6, bytes.size() - 6) : 0;
}

const std::map<std::uint8_t, SimTracer::Handler>& SimTracer::handlers() {
    static const std::map<std::uint8_t, Handler> table = {
        {'R', &SimTracer::onRead},
        {'W', &SimTracer::onWrite},
        {'Z', &SimTracer::onRamWriteOrReboot},
        {'Q', &SimTracer::onLoadMode},
        {'b', &SimTracer::onBackup},
    };
    return table;
}

std::optional<SimAnswer> SimTracer::receiveFrame(const std::vector<std::uint8_t>& bytes,
                                                 double time) {
    if (bytes.size() < 4) return std::nullopt;
    advanceTo(time);
    const Frame frame{bytes, time};

    if (frame.lead() == kLeadNormal) {
        if (leadMode_ == LeadMode::NeedsVT5) return SimAnswer{kVt5Marker, ProcessingDelay, false};
        if (leadMode_ == LeadMode::AltLeadOnly) return std::nullopt;
    }
    if (siblingVt4_) return SimAnswer{kVt4Identification, ProcessingDelay, false};

    auto custom = overrides_.find(frame.letter());
    if (custom != overrides_.end()) return custom->second(bytes, time);

    auto handler = handlers().find(frame.letter());
    if (handler == handlers().end()) return std::nullopt;
    return (this->*(handler->second))(frame);
}

void SimTracer::overrideCommand(std::uint8_t letter, CommandOverride handler) {
    overrides_[letter] = std::move(handler);
}

SimAnswer SimTracer::acknowledge(std::uint16_t sum) {
    return SimAnswer{{static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)},
                     ProcessingDelay, false};
}

SimAnswer SimTracer::dataAnswer(std::vector<std::uint8_t> data) {
    const std::uint16_t sum = Sum16(data.data(), data.size());
    data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    return SimAnswer{std::move(data), ProcessingDelay, false};
}

// --- 'R': read memory (or the firmware space in load mode) ---------------------------------------

std::optional<SimAnswer> SimTracer::onRead(const Frame& frame) {
    if (!frame.has(8)) return std::nullopt;
    const std::uint16_t address = frame.address();
    const std::uint16_t count = frame.word(6);
    const std::vector<std::uint8_t>& space = loadMode_ ? firmware_ : memory_;

    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = space[(address + i) % kMemorySize];

    if (loadMode_) {
        if (corruptReadBack_ && *corruptReadBack_ < data.size()) data[*corruptReadBack_] ^= 0xFF;
        return dataAnswer(std::move(data));
    }
    if (address == kLogAddress && logReadFault_ == LogReadFault::Short) {
        data.resize((data.size() / 2) & ~static_cast<std::size_t>(1));
    }
    SimAnswer answer = dataAnswer(std::move(data));
    if (address == kLogAddress && logReadFault_ == LogReadFault::Garbled) {
        answer.bytes[answer.bytes.size() - 2] ^= 0x01;
    }
    return answer;
}

// --- 'W': write memory; the program frame; firmware blocks in load mode -------------------------

std::optional<SimAnswer> SimTracer::onWrite(const Frame& frame) {
    if (!frame.has(6)) return std::nullopt;
    if (loadMode_) return onBlockWrite(frame);

    const std::uint16_t address = frame.address();
    const std::size_t payload = frame.size() > 6 ? frame.size() - 6 : 0;
    // The program frame: its 24 data bytes are the header fields from offset 4 on (logged-byte
    // count, start delay, interval, status, start time, label) and start a logging run.
    constexpr std::size_t kProgramFields = 24;
    if (address == 0 && payload == kProgramFields) {
        std::copy(frame.bytes.begin() + 6, frame.bytes.end(),
                  memory_.begin() + kLoggedBytesOffset);
        startRun(frame.time);
    } else {
        for (std::size_t i = 0; i < payload; ++i) {
            memory_[(address + i) % kMemorySize] = frame.bytes[6 + i];
        }
    }
    return acknowledge(frame.payloadSum());
}

std::optional<SimAnswer> SimTracer::onBlockWrite(const Frame& frame) {
    const std::uint16_t address = frame.address();
    const int block = blockNumber(address);
    auto store = [&] {
        for (std::size_t i = 6; i < frame.size(); ++i) {
            firmware_[(address + i - 6) % kMemorySize] = frame.bytes[i];
        }
    };
    if (unplugAtBlock_ && *unplugAtBlock_ == block) {
        unplugAtBlock_.reset();
        store();
        return SimAnswer{{}, ProcessingDelay, true};
    }
    auto ignored = unacknowledgedBlocks_.find(block);
    if (ignored != unacknowledgedBlocks_.end() && ignored->second > 0) {
        --ignored->second;
        return std::nullopt;
    }
    store();
    return acknowledge(frame.payloadSum());
}

int SimTracer::blockNumber(std::uint16_t address) {
    auto found = blockNumbers_.find(address);
    if (found != blockNumbers_.end()) return found->second;
    const int number = static_cast<int>(blockNumbers_.size());
    blockNumbers_.emplace(address, number);
    return number;
}

void SimTracer::leaveBlockUnacknowledged(int block, int times) {
    unacknowledgedBlocks_[block] = times;
}

// --- 'Z': RAM write, or the reboot into new firmware ---------------------------------------------

std::optional<SimAnswer> SimTracer::onRamWriteOrReboot(const Frame& frame) {
    if (frame.has(4 + kRebootCommand.size()) &&
        std::equal(kRebootCommand.begin(), kRebootCommand.end(), frame.bytes.begin() + 4)) {
        return onReboot(frame);
    }
    return acknowledge(frame.payloadSum());
}

std::optional<SimAnswer> SimTracer::onReboot(const Frame& frame) {
    if (rebootUnanswered_ > 0) {
        --rebootUnanswered_;
        return std::nullopt;
    }
    ++reboots_;
    lastRebootBlocks_ = frame.has(11) ? frame.word(9) : 0;
    // The new firmware starts: load mode ends, the revision moves on, normal frames are answered
    // again, and the status reports the restart.
    loadMode_ = false;
    std::uint8_t& revisionByte = memory_[kRevisionOffset];
    if (revisionByte >= 'A' && revisionByte < 'Z') ++revisionByte;
    leadMode_ = LeadMode::Normal;
    memory_[kStatusOffset] |= kStatusResetBit;

    std::vector<std::uint8_t> answer = kRebootAnswer;
    if (rebootExtraByte_) answer.push_back('\r');
    return SimAnswer{answer, ProcessingDelay, false};
}

// --- 'Q': load mode ---------------------------------------------------------------------------------

std::optional<SimAnswer> SimTracer::onLoadMode(const Frame& frame) {
    if (!frame.has(5)) return std::nullopt;
    const std::uint8_t parameter = frame.bytes[4];
    if (parameter == kLoadModeEnter) {
        // The boot loader erases the firmware space before a load.
        loadMode_ = true;
        blockNumbers_.clear();
        std::fill(firmware_.begin(), firmware_.end(), 0xFF);
    } else if (parameter == kLoadModeLeave) {
        loadMode_ = false;
    }
    return acknowledge(frame.payloadSum());
}

// --- 'b': make or restore the memory backup ---------------------------------------------------------

bool SimTracer::backupSupported() const {
    if (backupSupported_) return *backupSupported_;
    return memory_[kRevisionOffset] >= 'P' || leadMode_ != LeadMode::Normal;
}

void SimTracer::setBackupMarker(std::uint8_t first, std::uint8_t second) {
    marker_[0] = first;
    marker_[1] = second;
}

void SimTracer::setBackup(const std::vector<std::uint8_t>& header) {
    backup_ = std::vector<std::uint8_t>(kHeaderSize, 0xFF);
    std::copy_n(header.begin(), std::min(header.size(), kHeaderSize), backup_->begin());
    memory_[kBackupMarkerAddress] = marker_[0];
    memory_[kBackupMarkerAddress + 1] = marker_[1];
}

void SimTracer::clearBackup() {
    backup_.reset();
    memory_[kBackupMarkerAddress] = 0xFF;
    memory_[kBackupMarkerAddress + 1] = 0xFF;
}

std::optional<SimAnswer> SimTracer::onBackup(const Frame& frame) {
    if (!backupSupported() || !frame.has(6)) return std::nullopt;
    if (refuseBackup_ > 0) {
        --refuseBackup_;
        return std::nullopt;
    }
    const std::uint8_t a = frame.bytes[4];
    const std::uint8_t b = frame.bytes[5];
    if (a == 'b' && b == 'b') {
        setBackup(header());
    } else if (a == 'r' && b == 'r' && backup_) {
        std::copy(backup_->begin(), backup_->end(), memory_.begin());
    }
    SimAnswer answer = acknowledge(frame.payloadSum());
    answer.delay = kBackupWorkSeconds;
    return answer;
}

// --- Header ------------------------------------------------------------------------------------------

void SimTracer::setHeader(const std::vector<std::uint8_t>& header) {
    std::copy_n(header.begin(), std::min(header.size(), kHeaderSize), memory_.begin());
}

std::vector<std::uint8_t> SimTracer::header() const {
    return std::vector<std::uint8_t>(memory_.begin(), memory_.begin() + kHeaderSize);
}

std::uint16_t SimTracer::loggedBytes() const {
    return static_cast<std::uint16_t>(memory_[kLoggedBytesOffset] |
                                      (memory_[kLoggedBytesOffset + 1] << 8));
}

std::uint32_t SimTracer::wakeCount() const {
    return static_cast<std::uint32_t>(memory_[kWakeCountOffset]) |
           (static_cast<std::uint32_t>(memory_[kWakeCountOffset + 1]) << 8) |
           (static_cast<std::uint32_t>(memory_[kWakeCountOffset + 2]) << 16);
}

// --- Logging -------------------------------------------------------------------------------------------

void SimTracer::startRun(double time) {
    const std::uint32_t startDelay = static_cast<std::uint32_t>(memory_[kStartDelayOffset]) |
                                     (static_cast<std::uint32_t>(memory_[kStartDelayOffset + 1]) << 8) |
                                     (static_cast<std::uint32_t>(memory_[kStartDelayOffset + 2]) << 16);
    const std::uint16_t interval = static_cast<std::uint16_t>(
        memory_[kIntervalOffset] | (memory_[kIntervalOffset + 1] << 8));
    run_.active = true;
    run_.start = time + startDelay;
    run_.interval = interval;
    run_.channels = memory_[kChannelCountOffset] == '2' ? 2 : 1;
    run_.logged = 0;
}

std::uint32_t SimTracer::logCapacity() const {
    return static_cast<std::uint32_t>((kMemorySize - kLogAddress) / (2 * run_.channels));
}

void SimTracer::advanceTo(double time) {
    if (!run_.active || !loggingEnabled_) return;
    const double interval = intervalOverride_ > 0.0 ? intervalOverride_ : run_.interval;
    if (!(interval > 0.0) || time < run_.start) return;
    const double due = std::floor((time - run_.start) / interval + kTimeSlack) + 1.0;
    const double capacity = static_cast<double>(logCapacity());
    const std::uint32_t target = static_cast<std::uint32_t>(std::min(due, capacity));
    while (run_.logged < target) logReading(run_.logged);
}

void SimTracer::logReading(std::uint32_t index) {
    for (int channel = 0; channel < run_.channels; ++channel) {
        const std::uint16_t raw = rawSource_ ? rawSource_(channel, index) : DefaultRaw(channel, index);
        const std::size_t address = kLogAddress + 2 * (static_cast<std::size_t>(index) * run_.channels + channel);
        memory_[address] = static_cast<std::uint8_t>(raw & 0xFF);
        memory_[address + 1] = static_cast<std::uint8_t>(raw >> 8);
    }
    run_.logged = index + 1;
    const std::uint32_t bytes = 2u * run_.channels * run_.logged;
    memory_[kLoggedBytesOffset] = static_cast<std::uint8_t>(bytes & 0xFF);
    memory_[kLoggedBytesOffset + 1] = static_cast<std::uint8_t>((bytes >> 8) & 0xFF);

    const std::uint32_t wakes = (wakeCount() + 1) & kWakeCountMask;
    memory_[kWakeCountOffset] = static_cast<std::uint8_t>(wakes & 0xFF);
    memory_[kWakeCountOffset + 1] = static_cast<std::uint8_t>((wakes >> 8) & 0xFF);
    memory_[kWakeCountOffset + 2] = static_cast<std::uint8_t>((wakes >> 16) & 0xFF);
}
