#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// The stand-in for the vendor's D2XX library that the backend tests build as a shared library.
// It exports the vendor's call names and, for the tests, Standin_State(): the state below, which
// the tests script and inspect. Both sides are built by the same compiler from this header. A
// program that cannot script it (the command line run by a test) names the devices it lists in
// the environment variable STANDIN_DEVICES, separated by ';'.
struct StandinCall {
    std::string name;
    std::vector<std::uint64_t> args;  // the call's arguments as numbers (pointers as addresses)
};

struct StandinState {
    // The listed devices' descriptions.
    std::vector<std::string> devices;
    // Scripted statuses: the next calls of a name return these, in order; FT_OK once used up.
    std::map<std::string, std::deque<std::uint32_t>> results;
    // Modem status word FT_GetModemStatus reports.
    std::uint32_t modemStatus = 0;
    // Bytes waiting in the receive queue of the open device.
    std::deque<std::uint8_t> receiveQueue;
    // Bytes FT_Write took, and the most it takes per call.
    std::vector<std::uint8_t> written;
    std::uint32_t writeLimit = 0xFFFFFFFFu;
    // Every call in order.
    std::vector<StandinCall> calls;
    // Set when FT_Open was called after a failed count listing: the real library would crash.
    bool openedAfterFailedListing = false;
    bool lastCountListingFailed = false;

    void reset() { *this = StandinState{}; }
    int count(const std::string& name) const {
        int n = 0;
        for (const StandinCall& c : calls) n += c.name == name ? 1 : 0;
        return n;
    }
};

using StandinStateFn = StandinState* (*)();
