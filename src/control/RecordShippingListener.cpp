#include "control/RecordShippingListener.h"

#include "base/ErrorLog.h"
#include "base/UtcTime.h"
#include "record/RecordShipper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
const char* const kLogModule = "RecordsDatabase";
const char* const kLogProcedure = "ShipRecord";
}  // namespace

// What the listener and its worker share: the worker may outlive the listener when a shipment
// still runs at Exit, so it keeps its own copy of everything it uses.
struct RecordShippingListener::Shared {
    std::filesystem::path record;
    std::string uri;
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;     // a shipment is asked for
    bool busy = false;      // a shipment runs
    bool quit = false;      // the listener is going
    bool exited = false;    // the worker has ended
    std::atomic<bool> stop{false};
    std::string failure;    // the latest shipment's failure, not logged yet
};

namespace {
void Work(const std::shared_ptr<RecordShippingListener::Shared>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->asked || shared->quit; });
        if (!shared->asked) break;
        shared->asked = false;
        shared->busy = true;
        lock.unlock();
        ShipOptions options;
        options.stop = &shared->stop;
        const ShipResult result = ShipRecord(shared->record, shared->uri,
                                             FormatIsoUtc(SystemUtcTime().now()), options);
        lock.lock();
        shared->busy = false;
        if (!result.ok()) {
            shared->failure = shared->record.u8string() + ": the rows wait for the records "
                              "database (" + std::string(RecordsDatabaseStatusText(result.status)) +
                              ": " + result.error + ")";
        }
        shared->changed.notify_all();
    }
    shared->exited = true;
    shared->changed.notify_all();
}
}  // namespace

RecordShippingListener::RecordShippingListener(ErrorLog& log, std::filesystem::path record,
                                               std::string uri)
    : log_(log), shared_(std::make_shared<Shared>()) {
    shared_->record = std::move(record);
    shared_->uri = std::move(uri);
    worker_ = std::thread(Work, shared_);
}

RecordShippingListener::~RecordShippingListener() {
    constexpr double kAfterEndingSeconds = 0.2;
    finish(ended_ ? kAfterEndingSeconds : kExitWaitSeconds);
}

void RecordShippingListener::operationEnded(const OperationReport& report) {
    logFailures();
    // On Exit the rows are written once the devices are closed: shipped from programEnding().
    if (!report.endsProgram) shipNow();
}

void RecordShippingListener::programEnding() {
    shipNow();
    waitIdle(kExitWaitSeconds);
    ended_ = true;
    logFailures();
}

void RecordShippingListener::shipNow() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->asked = true;
    shared_->changed.notify_all();
}

bool RecordShippingListener::waitIdle(double seconds) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return (!shared_->asked && !shared_->busy) || shared_->exited;
    });
}

void RecordShippingListener::logFailures() {
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        failure.swap(shared_->failure);
    }
    if (failure.empty() || logged_) return;
    logged_ = true;
    log_.LogError(kLogModule, kLogProcedure, 0, failure);
}

void RecordShippingListener::finish(double waitSeconds) {
    if (!worker_.joinable()) return;
    bool exited = false;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
        shared_->stop = true;  // no further batch
        shared_->changed.notify_all();
        exited = shared_->changed.wait_for(lock, std::chrono::duration<double>(waitSeconds),
                                           [&] { return shared_->exited; });
    }
    logFailures();
    if (exited) {
        worker_.join();
    } else {
        worker_.detach();  // a server that does not answer: its rows go with the next run
    }
}
