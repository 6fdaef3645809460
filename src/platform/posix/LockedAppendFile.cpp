#include "platform/LockedAppendFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
std::string SystemText(int error) { return std::strerror(error); }

constexpr auto kLockRetry = std::chrono::milliseconds(10);

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }
}  // namespace

LockedAppendFile::~LockedAppendFile() { close(); }

bool LockedAppendFile::isOpen() const { return handle_ != kClosed; }

bool LockedAppendFile::open(const std::filesystem::path& file, std::string& error,
                            double waitSeconds) {
    close();
    lockBusy_ = false;
    // Non-blocking, so that a FIFO in the file's place cannot hold the open up; the type is
    // checked before anything is written.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK |
                                            O_CLOEXEC,
                          0644);
    if (fd < 0) {
        error = SystemText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(waitSeconds));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int reason = errno;
        if (reason == EINTR) continue;
        if (reason != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            ::close(fd);
            lockBusy_ = reason == EWOULDBLOCK;
            error = reason == EWOULDBLOCK ? "locked by another program" : SystemText(reason);
            return false;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    handle_ = fd;
    return true;
}

std::optional<std::uint64_t> LockedAppendFile::size() const {
    struct stat info {};
    if (handle_ == kClosed || ::fstat(Fd(handle_), &info) != 0 || info.st_size <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint8_t> LockedAppendFile::lastByte() const {
    const std::optional<std::uint64_t> bytes = size();
    if (!bytes) return std::nullopt;
    std::uint8_t last = 0;
    const ssize_t got = ::pread(Fd(handle_), &last, 1, static_cast<off_t>(*bytes - 1));
    if (got != 1) return std::nullopt;
    return last;
}

bool LockedAppendFile::append(const std::string& bytes, std::string& error) {
    if (handle_ == kClosed) {
        error = "not open";
        return false;
    }
    struct stat before {};
    if (::fstat(Fd(handle_), &before) != 0) {
        error = SystemText(errno);
        return false;
    }
    // A part written before a failure is cut off again; when even that fails, the error says so.
    const auto cutBack = [&] {
        if (::ftruncate(Fd(handle_), before.st_size) != 0) {
            error += "; the part written could not be cut off (" + SystemText(errno) + ")";
        }
    };
    std::size_t written = 0;
    // One write normally takes it all; a short write goes on where it stopped, under the lock.
    while (written < bytes.size()) {
        const ssize_t n = ::write(Fd(handle_), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SystemText(errno);
            cutBack();
            return false;
        }
        if (n == 0) {
            error = "nothing could be written";
            cutBack();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(Fd(handle_)) != 0) {
        error = SystemText(errno);
        return false;
    }
    return true;
}

void LockedAppendFile::close() {
    if (handle_ == kClosed) return;
    ::flock(Fd(handle_), LOCK_UN);
    ::close(Fd(handle_));
    handle_ = kClosed;
}
