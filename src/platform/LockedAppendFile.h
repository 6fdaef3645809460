#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// A file opened for appending under an exclusive advisory lock, so that programs appending to
// the same file take turns: while one holds the lock, the others wait for it. Whatever is
// appended goes in one write at the end of the file and is flushed to the disk before the lock
// is given up. Readers are never locked out.
class LockedAppendFile {
public:
    // How long open() waits for another program to give up the lock, unless told otherwise.
    static constexpr double kLockWaitSeconds = 5.0;

    LockedAppendFile() = default;
    ~LockedAppendFile();
    LockedAppendFile(const LockedAppendFile&) = delete;
    LockedAppendFile& operator=(const LockedAppendFile&) = delete;

    // Opens `file` for appending (created when missing; only a regular file is opened, never a
    // folder, FIFO or device) and takes the lock, waiting at most `waitSeconds` for it. False
    // with the reason in `error`; lockBusy() then tells whether only the lock was not granted in
    // time (another program held it).
    bool open(const std::filesystem::path& file, std::string& error,
              double waitSeconds = kLockWaitSeconds);
    bool isOpen() const;
    bool lockBusy() const { return lockBusy_; }

    // The file's size and its last byte, as they are under the lock; nothing when it is empty
    // or cannot be read.
    std::optional<std::uint64_t> size() const;
    std::optional<std::uint8_t> lastByte() const;

    // Appends `bytes` at the end and flushes them to the disk. False with the reason in `error`;
    // a write that stopped part way (a full disk) is cut off again, so that no piece of it is
    // left at the end of the file.
    bool append(const std::string& bytes, std::string& error);

    // Gives up the lock and closes the file (also when the object goes away).
    void close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;  // the system's file descriptor or handle
    bool lockBusy_ = false;
};
