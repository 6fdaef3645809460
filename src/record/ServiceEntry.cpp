/*
 * Holds the table that ties each column's header and key to the ServiceEntry member with its text,
 * so that writing, reading and comparing rows walk one list through member pointers. The simulated
 * column stays outside that list and is added last on request.
 */
#include "record/ServiceEntry.h"

const std::vector<ServiceColumn>& ServiceColumns() {
    // The order here is the order in the file. ServiceRecordReader recognises the start of a row
    // by the time, so that column must stay first.
    static const std::vector<ServiceColumn> columns = {
        {"Time (UTC)", "time_utc", &ServiceEntry::time},
        {"Station", "station", &ServiceEntry::station},
        {"Program Version", "program_version", &ServiceEntry::programVersion},
        {"Operation", "operation", &ServiceEntry::operation},
        {"Serial Number", "serial_number", &ServiceEntry::serialNumber},
        {"Tracer Type", "tracer_type", &ServiceEntry::tracerType},
        {"Firmware Before", "firmware_before", &ServiceEntry::firmwareBefore},
        {"Firmware After", "firmware_after", &ServiceEntry::firmwareAfter},
        {"HEX File", "hex_file", &ServiceEntry::hexFile},
        {"HEX Size", "hex_size", &ServiceEntry::hexSize},
        {"HEX SHA-256", "hex_sha256", &ServiceEntry::hexSha256},
        {"Result", "result", &ServiceEntry::result},
        {"Reason", "reason", &ServiceEntry::reason},
        {"Battery Remaining (%)", "battery_percent", &ServiceEntry::batteryRemaining},
        {"Readings", "readings", &ServiceEntry::readings},
        {"Duration (s)", "duration_s", &ServiceEntry::durationSeconds},
        {"Id", "id", &ServiceEntry::id},
    };
    return columns;
}

const ServiceColumn& SimulatedColumn() {
    static const ServiceColumn column{"Simulated", "simulated", &ServiceEntry::simulated};
    return column;
}

std::vector<ServiceColumn> RecordColumns(bool simulated) {
    std::vector<ServiceColumn> columns = ServiceColumns();
    if (simulated) columns.push_back(SimulatedColumn());
    return columns;
}

bool ServiceEntry::operator==(const ServiceEntry& o) const {
    for (const ServiceColumn& c : ServiceColumns()) {
        if (this->*c.field != o.*c.field) return false;
    }
    // Compared separately because ServiceColumns() lacks it. The id is in that list, so rows alike
    // in all but their id are unequal.
    return simulated == o.simulated;
}
