#pragma once

#include "link/DriverCall.h"
#include "link/FtdiDriver.h"

#include <cstdint>
#include <string>
#include <vector>

// One driver call as a recording keeps it: what the program asked (the call, its handle, its
// numeric arguments, the bytes it wrote) and what the driver answered (the status and what the
// call gave back). Handles are numbered in the order they appear (1, 2, ...; 0 is the null
// handle), so that two runs of the same operations give the same entries.
struct TraceEntry {
    std::int64_t micros = 0;          // when the call returned, from the start of the recording
    DriverCall call = DriverCall::ListDevicesCount;
    int handle = -1;                  // the handle's number; -1 for a call that takes none
    std::vector<std::uint64_t> args;  // the numeric arguments after the handle, in order
    std::vector<std::uint8_t> bytes;  // FT_Write: the bytes written
    FT_STATUS status = ft::OK;
    // What the call gave back: the count, the opened handle's number, the modem status word,
    // the bytes waiting, read or written (see HasResult).
    std::uint64_t result = 0;
    // FT_ListDevicesByIndex: the description; FT_Read: the bytes read.
    std::vector<std::uint8_t> data;

    // The program's side of the call: the same call with the same handle, arguments and bytes.
    bool sameRequest(const TraceEntry& other) const;
};

// Whether the call gives back a number (TraceEntry::result) or bytes (TraceEntry::data).
bool HasResult(DriverCall call);
bool HasData(DriverCall call);

// One JSON object on one line, without the line end:
//   {"t":0.150003,"call":"FT_Write","h":1,"args":[8],"bytes":"FF2152","status":0,"written":8}
// The result is named after what it is ("count", "handle", "modem", "waiting", "got",
// "written"); bytes are hexadecimal, a description a JSON string (bytes above 0x7F as \u00XX).
// With `answer` false only the program's side is written (time, call, handle, args, bytes).
std::string TraceLine(const TraceEntry& entry, bool answer = true);
// Reads a line that TraceLine wrote; false when it is not one (`error` says why).
bool ParseTraceLine(const std::string& line, TraceEntry& entry, std::string& error);

// A local date the program read (an OLE date), and when (as TraceEntry::micros): a line of its
// own between the calls, {"local_date":46371.8346,"t":1.220003}.
struct TraceLocalDate {
    double date = 0.0;
    std::int64_t micros = 0;
};
std::string LocalDateLine(const TraceLocalDate& read);
// Reads a line that LocalDateLine wrote; false when it is not one.
bool ParseLocalDateLine(const std::string& line, TraceLocalDate& read);

// Hexadecimal digits of `bytes`, upper case, two a byte.
std::string HexBytes(const std::uint8_t* bytes, std::size_t length);
// The seconds of `micros` with six decimals ("12.000250").
std::string SecondsText(std::int64_t micros);
