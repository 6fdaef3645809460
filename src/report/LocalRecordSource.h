#pragma once

#include "report/ReportSource.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

// The rows of a service record file, read as a stream. A damaged row is passed over and handed
// to `onDamaged` with its line number and fault.
class LocalRecordSource : public ReportSource {
public:
    using DamagedRow = std::function<void(std::size_t line, const std::string& fault)>;

    LocalRecordSource(std::filesystem::path file, DamagedRow onDamaged)
        : file_(std::move(file)), onDamaged_(std::move(onDamaged)) {}

    std::string description() const override;
    bool read(const std::function<void(const ServiceEntry&)>& onEntry, std::string& error) override;

private:
    std::filesystem::path file_;
    DamagedRow onDamaged_;
};
