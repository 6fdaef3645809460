#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// What the tracer sends back for one frame.
struct SimAnswer {
    std::vector<std::uint8_t> bytes;
    // Seconds from the end of the frame until the first answer byte goes out.
    double delay = 0.040;
    // Fault knob: the cradle is pulled out as this frame arrives (nothing comes back).
    bool unplugCradle = false;
};

// The model of a VANTO tracer: 64 KB of memory (header at 0, backup marker at 0x0208, log at
// 0x0300), a backup area, a separate firmware space used in load mode, a logging run, and the
// knobs that make its failures reachable. It knows nothing of the wire: the cradle hands it
// whole frames with the time they arrived, and sends back what it answers.
//
// Time is passed in explicitly (seconds on the caller's clock); the tracer keeps its logging up
// to date whenever it is given a later time.
class SimTracer {
public:
    static constexpr std::size_t kMemorySize = 0x10000;
    static constexpr std::size_t kHeaderSize = 290;
    static constexpr std::uint16_t kBackupMarkerAddress = 0x0208;
    static constexpr std::uint16_t kLogAddress = 0x0300;
    static constexpr double ProcessingDelay = 0.040;
    static constexpr double kBackupWorkSeconds = 2.0;

    // Header offsets the tracer itself maintains.
    static constexpr std::size_t kRevisionOffset = 0;
    static constexpr std::size_t kWakeCountOffset = 1;
    static constexpr std::size_t kLoggedBytesOffset = 4;
    static constexpr std::size_t kStartDelayOffset = 6;
    static constexpr std::size_t kIntervalOffset = 9;
    static constexpr std::size_t kStatusOffset = 11;
    static constexpr std::size_t kChannelCountOffset = 69;

    // Which frame leads the tracer answers.
    enum class LeadMode {
        Normal,       // frames led by 0xFF and by 0x55
        NeedsVT5,     // a 0xFF-led frame gets the three bytes "VT5"; 0x55-led frames normally
        AltLeadOnly,  // silent to 0xFF-led frames; 0x55-led frames normally
    };

    // Raw 16-bit count of `channel` (0 or 1) for reading number `index` of a run.
    using RawSource = std::function<std::uint16_t(int channel, std::uint32_t index)>;
    // A replacement for the tracer's own handling of one command letter: gets the whole frame
    // (lead byte first) and the time it arrived; nothing = silence.
    using CommandOverride =
        std::function<std::optional<SimAnswer>(const std::vector<std::uint8_t>& frame, double time)>;

    SimTracer();

    // --- The cradle's side ----------------------------------------------------------------------
    // A complete frame (lead, 0x21, letter, length, ...) arrived at `time`; the answer, if any.
    std::optional<SimAnswer> receiveFrame(const std::vector<std::uint8_t>& frame, double time);
    // Lets the tracer's own time run to `time` (logging).
    void advanceTo(double time);

    // --- Memory ----------------------------------------------------------------------------------
    std::vector<std::uint8_t>& memory() { return memory_; }
    const std::vector<std::uint8_t>& memory() const { return memory_; }
    // Puts a header image at address 0 (at most HeaderSize bytes are used).
    void setHeader(const std::vector<std::uint8_t>& header);
    std::vector<std::uint8_t> header() const;
    char revision() const { return static_cast<char>(memory_[kRevisionOffset]); }
    std::uint16_t loggedBytes() const;
    std::uint32_t wakeCount() const;

    // --- Backup ----------------------------------------------------------------------------------
    // The backup area holds a copy of the header; the marker at 0x0208 says it is valid.
    void setBackup(const std::vector<std::uint8_t>& header);
    void clearBackup();
    bool hasBackup() const { return backup_.has_value(); }
    const std::optional<std::vector<std::uint8_t>>& backup() const { return backup_; }
    // The two marker bytes written when a backup is made ("V3" unless changed).
    void setBackupMarker(std::uint8_t first, std::uint8_t second);
    // Whether the backup command is known; by default a tracer of revision 'P' or later, or one
    // that needs the alternative lead, knows it.
    void setBackupSupported(std::optional<bool> supported) { backupSupported_ = supported; }
    bool backupSupported() const;
    // The next `count` make/restore commands get no answer and do nothing.
    void refuseBackup(int count) { refuseBackup_ = count; }

    // --- Leads and models -----------------------------------------------------------------------
    void setLeadMode(LeadMode mode) { leadMode_ = mode; }
    LeadMode leadMode() const { return leadMode_; }
    // A sibling model: every frame is answered with its "VT4" identification.
    void setSiblingVt4(bool sibling) { siblingVt4_ = sibling; }
    bool siblingVt4() const { return siblingVt4_; }

    // --- Logging ----------------------------------------------------------------------------------
    void setRawSource(RawSource source) { rawSource_ = std::move(source); }
    // False: programming is acknowledged but nothing is ever logged.
    void setLoggingEnabled(bool enabled) { loggingEnabled_ = enabled; }
    // Logs every `seconds` whatever interval was programmed (0 = the programmed interval).
    void setLogIntervalOverride(double seconds) { intervalOverride_ = seconds; }
    enum class LogReadFault { None, Short, Garbled };
    // How every read of the log (address 0x0300) is answered.
    void setLogReadFault(LogReadFault fault) { logReadFault_ = fault; }
    bool logging() const { return run_.active; }
    // Clock time of the first reading of the programmed run.
    double runStart() const { return run_.start; }
    std::uint32_t readingsLogged() const { return run_.logged; }

    // --- Firmware load ------------------------------------------------------------------------------
    bool inLoadMode() const { return loadMode_; }
    std::vector<std::uint8_t>& firmware() { return firmware_; }
    const std::vector<std::uint8_t>& firmware() const { return firmware_; }
    // Distinct blocks stored in the current (or last) load, counted from 0 in the order first seen.
    int blocksReceived() const { return static_cast<int>(blockNumbers_.size()); }
    // Times the tracer has rebooted into new firmware, and the block count of the last reboot.
    int reboots() const { return reboots_; }
    std::uint16_t lastRebootBlockCount() const { return lastRebootBlocks_; }
    // Block `block` (0 = the first block of a load) is ignored the next `times` times it comes.
    void leaveBlockUnacknowledged(int block, int times);
    // The cradle is pulled out when block `block` arrives (once).
    void unplugAtBlock(int block) { unplugAtBlock_ = block; }
    // Byte `index` of every read-back answer in load mode is changed (the checksum still fits).
    void corruptReadBack(std::optional<std::size_t> index) { corruptReadBack_ = index; }
    // The next `times` reboot commands are ignored.
    void leaveRebootUnanswered(int times) { rebootUnanswered_ = times; }
    // The reboot is answered with one byte more than "RESET".
    void answerRebootWithExtraByte(bool extra) { rebootExtraByte_ = extra; }

    // --- Extension ---------------------------------------------------------------------------------
    void overrideCommand(std::uint8_t letter, CommandOverride handler);
    void clearOverrides() { overrides_.clear(); }

private:
    // One received frame.
    struct Frame {
        const std::vector<std::uint8_t>& bytes;
        double time;
        std::uint8_t lead() const { return bytes[0]; }
        std::uint8_t letter() const { return bytes[2]; }
        std::size_t size() const { return bytes.size(); }
        bool has(std::size_t count) const { return bytes.size() >= count; }
        std::uint16_t word(std::size_t offset) const;  // little-endian, needs has(offset + 2)
        std::uint16_t address() const { return word(4); }
        std::uint16_t payloadSum() const;              // bytes 6 .. end
    };
    using Handler = std::optional<SimAnswer> (SimTracer::*)(const Frame&);
    static const std::map<std::uint8_t, Handler>& handlers();

    std::optional<SimAnswer> onRead(const Frame& frame);
    std::optional<SimAnswer> onWrite(const Frame& frame);
    std::optional<SimAnswer> onRamWriteOrReboot(const Frame& frame);
    std::optional<SimAnswer> onLoadMode(const Frame& frame);
    std::optional<SimAnswer> onBackup(const Frame& frame);

    std::optional<SimAnswer> onBlockWrite(const Frame& frame);
    std::optional<SimAnswer> onReboot(const Frame& frame);
    void startRun(double time);
    void logReading(std::uint32_t index);
    std::uint32_t logCapacity() const;
    int blockNumber(std::uint16_t address);

    static SimAnswer acknowledge(std::uint16_t sum);
    static SimAnswer dataAnswer(std::vector<std::uint8_t> data);

    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> firmware_;
    std::optional<std::vector<std::uint8_t>> backup_;
    std::uint8_t marker_[2] = {'V', '3'};
    std::optional<bool> backupSupported_;
    int refuseBackup_ = 0;

    LeadMode leadMode_ = LeadMode::Normal;
    bool siblingVt4_ = false;

    struct Run {
        bool active = false;
        double start = 0.0;
        double interval = 0.0;
        int channels = 1;
        std::uint32_t logged = 0;  // readings logged (per channel)
    } run_;
    RawSource rawSource_;
    bool loggingEnabled_ = true;
    double intervalOverride_ = 0.0;
    LogReadFault logReadFault_ = LogReadFault::None;

    bool loadMode_ = false;
    std::map<std::uint16_t, int> blockNumbers_;
    std::map<int, int> unacknowledgedBlocks_;
    std::optional<int> unplugAtBlock_;
    std::optional<std::size_t> corruptReadBack_;
    int rebootUnanswered_ = 0;
    bool rebootExtraByte_ = false;
    int reboots_ = 0;
    std::uint16_t lastRebootBlocks_ = 0;

    std::map<std::uint8_t, CommandOverride> overrides_;
};
