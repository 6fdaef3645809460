#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// How far the records database has a service record: a small text file beside the record
// ("ServiceRecord.shipped" beside "ServiceRecord.csv") naming the last row shipped (where it
// begins and ends in the file, and its id, so that a record replaced or rewritten since is
// noticed) and when the last shipment went. Written whole to a new file that then takes the
// old one's place: a file cut short or damaged reads as none, and everything is shipped again
// (the database passes over the rows it has).
struct ShipState {
    std::uint64_t start = 0;  // the last shipped row's first byte
    std::uint64_t end = 0;    // the byte after it
    std::string id;           // its id
    std::string shippedAt;    // when the last shipment went, UTC, ISO 8601

    static std::filesystem::path fileFor(const std::filesystem::path& record);
    static std::optional<ShipState> read(const std::filesystem::path& file);
    bool write(const std::filesystem::path& file, std::string& error) const;
};
