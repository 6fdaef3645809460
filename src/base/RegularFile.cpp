#include "base/RegularFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

FileContents ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    FileContents result;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        result.error = FileReadError::NotFound;
        return result;
    }
    if (ec) {
        result.error = FileReadError::Unreadable;
        return result;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        result.error = FileReadError::NotRegular;
        return result;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        result.error = FileReadError::Unreadable;
        return result;
    }
    if (size > maxBytes) {
        result.error = FileReadError::TooLarge;
        return result;
    }

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = FileReadError::Unreadable;
        return result;
    }
    // Read at most one byte past the limit: a file that grew since it was measured is still
    // refused without reading all of it.
    result.bytes.resize(static_cast<std::size_t>(maxBytes) + 1);
    in.read(result.bytes.data(), static_cast<std::streamsize>(result.bytes.size()));
    if (in.bad()) {
        result.error = FileReadError::Unreadable;
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (result.bytes.size() > maxBytes) {
        result.error = FileReadError::TooLarge;
        result.bytes.clear();
    }
    return result;
}

const char* FileReadErrorText(FileReadError error) {
    switch (error) {
        case FileReadError::None: return "was read";
        case FileReadError::NotFound: return "does not exist";
        case FileReadError::NotRegular: return "is not a regular file";
        case FileReadError::TooLarge: return "is too large";
        case FileReadError::Unreadable: return "cannot be read";
    }
    return "cannot be read";
}
