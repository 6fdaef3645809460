// Drives the system's serial driver on Windows from a test running outside it: reads one call a
// line from standard input and answers with the call's status and results on standard output.
//
//   comport-probe PORT [DESCRIPTION]
//
// Calls (H is the number an "open" answered with; a closed H still names its old handle):
//   count | describe I | open I | close H | baud H RATE | frame H BITS STOP PARITY
//   flow H WORD XON XOFF | dtr H 0|1 | rts H 0|1 | modem H | queue H | purge H MASK
//   read H COUNT | write H HEX | quit
// Answers: the status, then the results (numbers in decimal, bytes in hex).
#include "link/backends/SystemSerialDriver.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text.empty() ? "-" : text;
}

std::vector<std::uint8_t> Bytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: comport-probe PORT [DESCRIPTION]\n";
        return 2;
    }
    auto driver = CreateSystemSerialDriver(argv[1], argc > 2 ? argv[2] : "");
    std::vector<FT_HANDLE> handles;
    const auto handle = [&](std::istringstream& in) -> FT_HANDLE {
        std::size_t slot = 0;
        in >> slot;
        return slot < handles.size() ? handles[slot] : nullptr;
    };

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string call;
        in >> call;
        std::ostringstream out;
        unsigned a = 0, b = 0, c = 0;
        if (call == "quit") {
            break;
        } else if (call == "count") {
            std::uint32_t count = 0;
            const FT_STATUS status = driver->FT_ListDevicesCount(count);
            out << status << ' ' << count;
        } else if (call == "describe") {
            in >> a;
            char description[256] = {};
            const FT_STATUS status = driver->FT_ListDevicesByIndex(a, description);
            out << status << ' ' << description;
        } else if (call == "open") {
            int index = 0;
            in >> index;
            FT_HANDLE opened = nullptr;
            const FT_STATUS status = driver->FT_Open(index, opened);
            handles.push_back(opened);
            out << status << ' ' << handles.size() - 1;
        } else if (call == "close") {
            out << driver->FT_Close(handle(in));
        } else if (call == "baud") {
            FT_HANDLE h = handle(in);
            in >> a;
            out << driver->FT_SetBaudRate(h, a);
        } else if (call == "frame") {
            FT_HANDLE h = handle(in);
            in >> a >> b >> c;
            out << driver->FT_SetDataCharacteristics(h, static_cast<std::uint8_t>(a),
                                                     static_cast<std::uint8_t>(b),
                                                     static_cast<std::uint8_t>(c));
        } else if (call == "flow") {
            FT_HANDLE h = handle(in);
            in >> a >> b >> c;
            out << driver->FT_SetFlowControl(h, static_cast<std::uint16_t>(a),
                                             static_cast<std::uint8_t>(b),
                                             static_cast<std::uint8_t>(c));
        } else if (call == "dtr" || call == "rts") {
            FT_HANDLE h = handle(in);
            in >> a;
            if (call == "dtr") {
                out << (a ? driver->FT_SetDtr(h) : driver->FT_ClrDtr(h));
            } else {
                out << (a ? driver->FT_SetRts(h) : driver->FT_ClrRts(h));
            }
        } else if (call == "modem" || call == "queue") {
            FT_HANDLE h = handle(in);
            std::uint32_t value = 0xFFFFFFFFu;
            const FT_STATUS status = call == "modem" ? driver->FT_GetModemStatus(h, value)
                                                     : driver->FT_GetQueueStatus(h, value);
            out << status << ' ' << value;
        } else if (call == "purge") {
            FT_HANDLE h = handle(in);
            in >> a;
            out << driver->FT_Purge(h, a);
        } else if (call == "read") {
            FT_HANDLE h = handle(in);
            in >> a;
            std::vector<std::uint8_t> buffer(a + 1);
            std::uint32_t got = 0;
            const FT_STATUS status = driver->FT_Read(h, buffer.data(), a, got);
            out << status << ' ' << Hex(buffer.data(), got);
        } else if (call == "write") {
            FT_HANDLE h = handle(in);
            std::string hex;
            in >> hex;
            const std::vector<std::uint8_t> bytes = Bytes(hex);
            std::uint32_t written = 0;
            const FT_STATUS status = driver->FT_Write(
                h, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written);
            out << status << ' ' << written;
        } else {
            out << "unknown call " << call;
        }
        std::cout << out.str() << std::endl;
    }
    return 0;
}
