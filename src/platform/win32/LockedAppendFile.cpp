#include "platform/LockedAppendFile.h"

#include <windows.h>

namespace {
std::string SystemText(DWORD error) { return "system error " + std::to_string(error); }

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The lock covers one byte far beyond any end of the file: a lock on Windows keeps other
// programs from reading and writing the range it covers, and the file's own bytes must stay
// readable and appendable.
OVERLAPPED LockRange() {
    OVERLAPPED range{};
    range.Offset = 0;
    range.OffsetHigh = 0x7FFFFFFF;
    return range;
}

constexpr DWORD kLockRetryMilliseconds = 10;
}  // namespace

LockedAppendFile::~LockedAppendFile() { close(); }

bool LockedAppendFile::isOpen() const { return handle_ != kClosed; }

bool LockedAppendFile::open(const std::filesystem::path& file, std::string& error,
                            double waitSeconds) {
    close();
    lockBusy_ = false;
    // Writes go to the end that the file has under the lock (see append()).
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = SystemText(::GetLastError());
        return false;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        error = "not a regular file";
        return false;
    }

    const ULONGLONG giveUp =
        ::GetTickCount64() + static_cast<ULONGLONG>(waitSeconds * 1000.0);
    for (;;) {
        OVERLAPPED range = LockRange();
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &range)) {
            break;
        }
        const DWORD reason = ::GetLastError();
        if (reason != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= giveUp) {
            ::CloseHandle(h);
            lockBusy_ = reason == ERROR_LOCK_VIOLATION;
            error = reason == ERROR_LOCK_VIOLATION ? "locked by another program"
                                                   : SystemText(reason);
            return false;
        }
        ::Sleep(kLockRetryMilliseconds);
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

std::optional<std::uint64_t> LockedAppendFile::size() const {
    LARGE_INTEGER bytes{};
    if (handle_ == kClosed || !::GetFileSizeEx(Handle(handle_), &bytes) || bytes.QuadPart <= 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(bytes.QuadPart);
}

std::optional<std::uint8_t> LockedAppendFile::lastByte() const {
    const std::optional<std::uint64_t> bytes = size();
    if (!bytes) return std::nullopt;
    const std::uint64_t at = *bytes - 1;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    std::uint8_t last = 0;
    DWORD got = 0;
    if (!::ReadFile(Handle(handle_), &last, 1, &got, &where) || got != 1) return std::nullopt;
    return last;
}

bool LockedAppendFile::append(const std::string& bytes, std::string& error) {
    if (handle_ == kClosed) {
        error = "not open";
        return false;
    }
    LARGE_INTEGER before{};
    if (!::GetFileSizeEx(Handle(handle_), &before)) {
        error = SystemText(::GetLastError());
        return false;
    }
    const auto cutBack = [&] {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile = before;
        ::SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &end, sizeof end);
    };
    std::uint64_t at = static_cast<std::uint64_t>(before.QuadPart);
    std::size_t written = 0;
    // Under the lock the end of the file stays where it is until this program writes there.
    // One write normally takes it all; a short write goes on where it stopped.
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!::WriteFile(Handle(handle_), bytes.data() + written, chunk, &n, &where)) {
            error = SystemText(::GetLastError());
            cutBack();
            return false;
        }
        if (n == 0) {
            error = "nothing could be written";
            cutBack();
            return false;
        }
        written += n;
        at += n;
    }
    if (!::FlushFileBuffers(Handle(handle_))) {
        error = SystemText(::GetLastError());
        return false;
    }
    return true;
}

void LockedAppendFile::close() {
    if (handle_ == kClosed) return;
    OVERLAPPED range = LockRange();
    ::UnlockFileEx(Handle(handle_), 0, 1, 0, &range);
    ::CloseHandle(Handle(handle_));
    handle_ = kClosed;
}
