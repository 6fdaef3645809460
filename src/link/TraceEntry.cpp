#include "link/TraceEntry.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

namespace {

// The name of what the call gives back, for the calls that give back a number.
const char* ResultName(DriverCall call) {
    switch (call) {
        case DriverCall::ListDevicesCount: return "count";
        case DriverCall::Open: return "handle";
        case DriverCall::GetModemStatus: return "modem";
        case DriverCall::GetQueueStatus: return "waiting";
        case DriverCall::Read: return "got";
        case DriverCall::Write: return "written";
        default: return nullptr;
    }
}

// The name of the bytes the call gives back.
const char* DataName(DriverCall call) {
    switch (call) {
        case DriverCall::ListDevicesByIndex: return "description";
        case DriverCall::Read: return "data";
        default: return nullptr;
    }
}

// Each byte of `bytes` as one character of a JSON string: printable ASCII as it is, the rest
// escaped (\u00XX, so that bytes above 0x7F come back as they were).
std::string JsonString(const std::vector<std::uint8_t>& bytes) {
    std::string text = "\"";
    for (std::uint8_t byte : bytes) {
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            text += escaped;
        }
    }
    return text + "\"";
}

// The bytes of a JSON string that JsonString wrote (read back as UTF-8): false when a
// character lies beyond one byte.
bool StringBytes(const std::string& utf8, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            bytes.push_back(lead);
        } else if ((lead & 0xE0) == 0xC0 && lead <= 0xC3 && i + 1 < utf8.size()) {
            const auto next = static_cast<std::uint8_t>(utf8[++i]);
            bytes.push_back(static_cast<std::uint8_t>(((lead & 0x03) << 6) | (next & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool HexToBytes(const std::string& hex, std::vector<std::uint8_t>& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

}  // namespace

bool HasResult(DriverCall call) { return ResultName(call) != nullptr; }
bool HasData(DriverCall call) { return DataName(call) != nullptr; }

bool TraceEntry::sameRequest(const TraceEntry& other) const {
    return call == other.call && handle == other.handle && args == other.args &&
           bytes == other.bytes;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string SecondsText(std::int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%06lld", micros < 0 ? "-" : "",
                  static_cast<long long>((micros < 0 ? -micros : micros) / 1000000),
                  static_cast<long long>((micros < 0 ? -micros : micros) % 1000000));
    return text;
}

std::string TraceLine(const TraceEntry& entry, bool answer) {
    std::string line = "{\"t\":" + SecondsText(entry.micros) + ",\"call\":\"" +
                       DriverCallName(entry.call) + "\"";
    if (entry.handle >= 0) line += ",\"h\":" + std::to_string(entry.handle);
    line += ",\"args\":[";
    for (std::size_t i = 0; i < entry.args.size(); ++i) {
        if (i > 0) line += ',';
        line += std::to_string(entry.args[i]);
    }
    line += "]";
    if (entry.call == DriverCall::Write) {
        line += ",\"bytes\":\"" + HexBytes(entry.bytes.data(), entry.bytes.size()) + "\"";
    }
    if (answer) {
        line += ",\"status\":" + std::to_string(entry.status);
        if (const char* name = ResultName(entry.call)) {
            line += ",\"" + std::string(name) + "\":" + std::to_string(entry.result);
        }
        if (const char* name = DataName(entry.call)) {
            line += ",\"" + std::string(name) + "\":";
            line += entry.call == DriverCall::Read
                        ? "\"" + HexBytes(entry.data.data(), entry.data.size()) + "\""
                        : JsonString(entry.data);
        }
    }
    return line + "}";
}

bool ParseTraceLine(const std::string& line, TraceEntry& entry, std::string& error) {
    entry = TraceEntry{};
    try {
        const nlohmann::json json = nlohmann::json::parse(line);
        if (!json.is_object() || !json.contains("call")) {
            error = "not a driver call";
            return false;
        }
        if (!DriverCallNamed(json.at("call").get<std::string>(), entry.call)) {
            error = "unknown call " + json.at("call").get<std::string>();
            return false;
        }
        entry.micros = static_cast<std::int64_t>(json.value("t", 0.0) * 1e6 + 0.5);
        entry.handle = json.value("h", -1);
        if (json.contains("args")) entry.args = json.at("args").get<std::vector<std::uint64_t>>();
        if (json.contains("bytes") && !HexToBytes(json.at("bytes").get<std::string>(), entry.bytes)) {
            error = "bytes that are not hexadecimal";
            return false;
        }
        entry.status = json.value("status", ft::OK);
        if (const char* name = ResultName(entry.call)) entry.result = json.value(name, std::uint64_t{0});
        if (const char* name = DataName(entry.call); name != nullptr && json.contains(name)) {
            const std::string text = json.at(name).get<std::string>();
            const bool ok = entry.call == DriverCall::Read ? HexToBytes(text, entry.data)
                                                           : StringBytes(text, entry.data);
            if (!ok) {
                error = std::string("a ") + name + " that cannot be read";
                return false;
            }
        }
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
}

namespace {
const char* const kLocalDatePrefix = "{\"local_date\":";
const char* const kLocalDateTime = ",\"t\":";
}  // namespace

std::string LocalDateLine(const TraceLocalDate& read) {
    // The shortest text that reads back as the same number, whatever the locale.
    char number[64];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number, read.date);
    return kLocalDatePrefix + std::string(number, end.ptr) + kLocalDateTime +
           SecondsText(read.micros) + "}";
}

bool ParseLocalDateLine(const std::string& line, TraceLocalDate& read) {
    const std::string prefix = kLocalDatePrefix;
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    const char* last = line.c_str() + line.size();
    const std::from_chars_result date = std::from_chars(line.c_str() + prefix.size(), last, read.date);
    if (date.ec != std::errc()) return false;
    const std::string time = kLocalDateTime;
    if (line.compare(static_cast<std::size_t>(date.ptr - line.c_str()), time.size(), time) != 0) {
        return false;
    }
    double seconds = 0.0;
    const std::from_chars_result at = std::from_chars(date.ptr + time.size(), last, seconds);
    if (at.ec != std::errc() || at.ptr + 1 != last || *at.ptr != '}') return false;
    read.micros = static_cast<std::int64_t>(seconds * 1e6 + (seconds < 0 ? -0.5 : 0.5));
    return true;
}
