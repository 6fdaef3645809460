#pragma once

#include <functional>
#include <string>

struct ServiceEntry;

// Where the report's rows come from: the station's own record, or (given by the records
// database) the rows of every station.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    // What the page names as its source.
    virtual std::string description() const = 0;
    // Gives every row to `onEntry`, oldest first. False with the reason in `error` when the rows
    // cannot be read (rows given before that have been counted).
    virtual bool read(const std::function<void(const ServiceEntry&)>& onEntry,
                      std::string& error) = 0;
};
