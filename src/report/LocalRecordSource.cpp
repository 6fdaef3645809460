/*
 * Reads the rows through ReadServiceHistory and hands on its outcome. The error is copied whether
 * or not the read succeeded, so go by the return value.
 */
#include "report/LocalRecordSource.h"

#include "record/ServiceRecord.h"

std::string LocalRecordSource::description() const { return file_.u8string(); }

bool LocalRecordSource::read(const std::function<void(const ServiceEntry&)>& onEntry,
                             std::string& error) {
    const ServiceHistoryRead read = ReadServiceHistory(file_, std::string(), onEntry, onDamaged_);
    error = read.error;
    return read.status == ServiceHistoryRead::Status::Read;
}
