#include "record/RecordShipper.h"

#include "record/ServiceRecordReader.h"
#include "record/ShipState.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

// Opens the record and goes on after the last row the state file names; from the start when
// there is no state or it does not match.
bool OpenAfterShipped(ServiceRecordReader& reader, const std::filesystem::path& record,
                      const std::optional<ShipState>& state, bool& matched, std::string& error) {
    matched = false;
    const ServiceHistoryRead opened = reader.open(record);
    if (opened.status != ServiceHistoryRead::Status::Read) {
        error = opened.error;
        return false;
    }
    if (!state) return true;
    if (reader.resumeAfter(state->start, state->end, state->id)) {
        matched = true;
        return true;
    }
    // From the start again.
    const ServiceHistoryRead reopened = reader.open(record);
    if (reopened.status != ServiceHistoryRead::Status::Read) {
        error = reopened.error;
        return false;
    }
    return true;
}

}  // namespace

ShipResult ShipRecord(const std::filesystem::path& record, const std::string& uri,
                      const std::string& shippedAt, const ShipOptions& options) {
    ShipResult result;
    const std::filesystem::path stateFile = ShipState::fileFor(record);
    std::optional<ShipState> state = ShipState::read(stateFile);
    ServiceRecordReader reader;
    bool matched = false;
    if (!OpenAfterShipped(reader, record, state, matched, result.error)) {
        result.status = RecordsDatabase::Status::Failed;
        return result;
    }
    result.resent = state.has_value() && !matched;
    std::uint64_t lastEnd = matched ? state->end : reader.bodyStart();

    std::unique_ptr<RecordsDatabase> db;
    std::vector<ServiceEntry> batch;
    ShipState next;
    bool atEnd = false;
    while (!atEnd) {
        if (options.stop != nullptr && options.stop->load()) break;
        batch.clear();
        ServiceEntry entry;
        std::uint64_t end = 0;
        while (batch.size() < options.batchRows) {
            const ServiceRecordReader::Next n = reader.next(entry, end);
            if (n == ServiceRecordReader::Next::End) {
                atEnd = true;
                break;
            }
            if (n == ServiceRecordReader::Next::Damaged) continue;  // the history reports it
            if (!reader.rowEnded()) {
                atEnd = true;  // still being written: the next shipment takes it
                break;
            }
            next.start = lastEnd;
            next.end = end;
            next.id = entry.id;
            lastEnd = end;
            batch.push_back(std::move(entry));
        }
        if (batch.empty()) break;
        if (!db) {
            db = RecordsDatabase::connect(uri, true, result.status, result.error);
            if (!db) return result;
        }
        std::size_t inserted = 0;
        if (!db->insert(batch, options.simulated, inserted, result.error)) {
            result.status = RecordsDatabase::Status::Failed;
            return result;
        }
        result.sent += batch.size();
        result.inserted += inserted;
        next.shippedAt = shippedAt;
        std::string error;
        if (!next.write(stateFile, error)) {
            // The rows are in the database; the next shipment sends them again, to no effect.
            result.error = error;
            return result;
        }
    }
    return result;
}

ShipBacklog CountUnshipped(const std::filesystem::path& record) {
    ShipBacklog backlog;
    const std::optional<ShipState> state = ShipState::read(ShipState::fileFor(record));
    if (state) backlog.lastShipment = state->shippedAt;
    ServiceRecordReader reader;
    bool matched = false;
    if (!OpenAfterShipped(reader, record, state, matched, backlog.error)) return backlog;
    backlog.stateMatches = matched;
    ServiceEntry entry;
    std::uint64_t end = 0;
    for (;;) {
        const ServiceRecordReader::Next n = reader.next(entry, end);
        if (n == ServiceRecordReader::Next::End) break;
        if (n == ServiceRecordReader::Next::Row) ++backlog.waiting;
    }
    return backlog;
}
