#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Reading a small file that the program was pointed at (settings, a firmware image) without ever
// blocking on something that only looks like a file: a folder, a FIFO or a device is refused
// before it is opened, and a file larger than the caller's limit is refused before it is read.
enum class FileReadError {
    None,
    NotFound,    // nothing at that path
    NotRegular,  // a folder, FIFO, socket or device
    TooLarge,    // larger than the limit given
    Unreadable,  // there, but it cannot be opened or read
};

struct FileContents {
    FileReadError error = FileReadError::None;
    std::string bytes;  // the whole file when error is None
};

// The whole file, if it is a regular file of at most `maxBytes` bytes. Symbolic links are
// followed; what they lead to must be a regular file.
FileContents ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

// A short English phrase for the error ("is not a regular file"), for logs and messages.
const char* FileReadErrorText(FileReadError error);
