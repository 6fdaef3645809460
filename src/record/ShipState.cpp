/*
 * Stores the state as lines of a key, a space and a value under a fixed first line, and reads them
 * back. write() and read() must agree on the keys, the first line and the bare line feeds; the
 * closing "done" line lets read() tell a whole file from a cut one. read() gives nothing without
 * saying why, while write() fills in the error.
 */
#include "record/ShipState.h"

#include "base/RegularFile.h"
#include "record/RowId.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {
const char* const kFirstLine = "tracer service record shipped 1";
constexpr std::uintmax_t kMaxBytes = 4096;

// Takes plain decimal digits only: no sign, no space, no empty text. Nineteen digits at most,
// since 9999999999999999999 still fits in 64 bits and strtoull cannot overflow. On failure the
// value stays untouched.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}
}  // namespace

std::filesystem::path ShipState::fileFor(const std::filesystem::path& record) {
    std::filesystem::path file = record;
    file.replace_extension(".shipped");
    return file;
}

std::optional<ShipState> ShipState::read(const std::filesystem::path& file) {
    const FileContents contents = ReadRegularFile(file, kMaxBytes);
    if (contents.error != FileReadError::None) return std::nullopt;
    std::istringstream in(contents.bytes);
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) return std::nullopt;
    ShipState state;
    bool haveStart = false, haveEnd = false, done = false;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        // A line without a space, such as "done", is all key, because substr(0, npos) takes the
        // whole line. Unknown keys are passed over, and of a repeated key the last one counts.
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "start") {
            haveStart = ParseNumber(value, state.start);
        } else if (key == "end") {
            haveEnd = ParseNumber(value, state.end);
        } else if (key == "id") {
            state.id = value;
        } else if (key == "shipped") {
            state.shippedAt = value;
        } else if (key == "done") {
            done = true;  // the file was written whole
        }
    }
    if (!done || !haveStart || !haveEnd || state.end <= state.start || !IsRowId(state.id)) {
        return std::nullopt;
    }
    return state;
}

bool ShipState::write(const std::filesystem::path& file, std::string& error) const {
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        // Binary keeps the line feeds bare: a carriage return before one would make read() refuse
        // the first line. The block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << kFirstLine << "\nstart " << start << "\nend " << end << "\nid " << id
            << "\nshipped " << shippedAt << "\ndone\n";
        out.flush();
        if (!out) {
            error = temporary.u8string() + " cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // A system that will not rename over a file: the old one goes first (lost in between,
        // the next shipment starts over, and the database passes over what it has).
        std::filesystem::remove(file, ec);
        std::filesystem::rename(temporary, file, ec);
    }
    if (ec) {
        // The message is built first, because the remove below overwrites ec.
        error = file.u8string() + " cannot be written (" + ec.message() + ")";
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
