#pragma once

#include "control/Operation.h"
#include "record/ServiceRecord.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

class UtcTime;
struct Station;

// Appends a row to the service record beside the station's error log for every operation that
// reached a tracer: the real record, or for runs on the simulated tracer the simulated one (whose
// Duration is the wall time the operation took, whatever clock the run had).
//
// The operations' thread (the window's) never waits on the record: a row waits at most
// kLockWaitSeconds for another program to give up the file's lock, and else stays queued, to be
// written after a later operation or when the program ends; a row still not written then is
// noted in the error log as lost. On Exit the rows are written once the devices are closed. The
// first row that cannot be written shows one warning; later ones go to the error log alone. The
// operation itself is never affected.
class ServiceRecordListener : public OperationListener {
public:
    static constexpr double kLockWaitSeconds = 0.2;

    ServiceRecordListener(Station& station, UtcTime& utcTime, std::string hostName,
                          bool simulated = false);
    // Writes the rows still queued (an Identify held back too), waiting for the lock as long as
    // a lock is usually waited for: the window is gone by then.
    ~ServiceRecordListener() override;
    ServiceRecordListener(const ServiceRecordListener&) = delete;
    ServiceRecordListener& operator=(const ServiceRecordListener&) = delete;

    // For a front end that identifies the tracer as the first step of an upgrade: an Identify's
    // row is held back, dropped when the upgrade that follows gets a row of its own, and written
    // when anything else follows (or nothing).
    void holdIdentifyForUpgrade(bool hold) { holdIdentify_ = hold; }

    void operationStarted(Operation operation) override;
    void operationEnded(const OperationReport& report) override;
    void programEnding() override;

    const ServiceRecord& record() const { return record_; }
    // Rows waiting for the record's lock.
    std::size_t queued() const { return queue_.size(); }

private:
    Station& station_;
    UtcTime& utcTime_;
    std::string hostName_;
    ServiceRecord record_;
    bool holdIdentify_ = false;
    std::optional<ServiceEntry> heldIdentify_;
    std::deque<ServiceEntry> queue_;
    bool warned_ = false;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();

    void releaseHeld();
    // Writes the queued rows in order until one must wait longer than `lockWaitSeconds`.
    void writeQueued(double lockWaitSeconds);
    // Writes what it can, then notes every row still queued as lost.
    void writeAllOrLose(double lockWaitSeconds);
    void lose(const ServiceEntry& row, const std::string& why);
};
