#pragma once

#include "control/Operation.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

class ErrorLog;

// Ships the service record's new rows to the records database after each operation, on a
// thread of its own: the operations' thread (the window's) never waits on the database. Rows
// the server does not take (down, slow, refusing) stay in the record and go with the next
// shipment that succeeds. On Exit the last rows get kExitWaitSeconds to go; a shipment still
// under way then is left behind (its rows go with the next run). The first failure of a run is
// one error-log entry; the operations and the record are never affected.
//
// Hang it on the controller after the service record's listener, so that it ships the rows
// that listener has just written.
class RecordShippingListener : public OperationListener {
public:
    static constexpr double kExitWaitSeconds = 3.0;

    RecordShippingListener(ErrorLog& log, std::filesystem::path record, std::string uri);
    ~RecordShippingListener() override;
    RecordShippingListener(const RecordShippingListener&) = delete;
    RecordShippingListener& operator=(const RecordShippingListener&) = delete;

    void operationEnded(const OperationReport& report) override;
    void programEnding() override;

    // Asks for a shipment now (also done after each operation).
    void shipNow();
    // Waits at most `seconds` for the shipments asked for to be done: true when they are.
    bool waitIdle(double seconds);

    struct Shared;

private:
    ErrorLog& log_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool logged_ = false;
    bool ended_ = false;  // programEnding() has waited already

    // Writes the first failure the worker noted into the error log (once a run).
    void logFailures();
    void finish(double waitSeconds);
};
