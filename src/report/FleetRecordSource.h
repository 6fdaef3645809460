#pragma once

#include "report/ReportSource.h"

#include <string>

// The rows of every station, read from the records database at a connection URI, oldest first.
class FleetRecordSource : public ReportSource {
public:
    explicit FleetRecordSource(std::string uri) : uri_(std::move(uri)) {}

    std::string description() const override;
    bool read(const std::function<void(const ServiceEntry&)>& onEntry, std::string& error) override;

private:
    std::string uri_;
};
