#pragma once

#include "support/ScopedVariable.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class TempFolder;
struct DBusConnection;
struct DBusMessage;

// A message bus of the test's own, run by the system's bus daemon on a socket in `folder`,
// ended with the object. The daemon's notes go to a file in that folder.
class PrivateBus {
public:
    static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
    static bool available();

    explicit PrivateBus(const TempFolder& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return running_; }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// The login manager's Inhibit method on a bus: answers with one end of a pipe and keeps the
// other, on which it sees when the last copy of the answered end is closed; or refuses.
class FakeLoginManager {
public:
    struct Request {
        std::string what, who, why, mode;
    };
    // How long a hold may take to be seen as ended: the bus daemon lets go of its own copy of
    // the descriptor a moment after passing it on.
    static constexpr int kPatienceMs = 5000;

    FakeLoginManager(const std::string& address, bool refuse);
    ~FakeLoginManager();
    FakeLoginManager(const FakeLoginManager&) = delete;
    FakeLoginManager& operator=(const FakeLoginManager&) = delete;

    bool serving() const { return serving_; }
    std::vector<Request> requests();
    // Whether the last descriptor handed out is still open somewhere; waits up to
    // `patienceMs` for it to close.
    bool lockHeld(int patienceMs = 0);

private:
    void serve();
    void answer(DBusMessage* call);

    bool refuse_;
    DBusConnection* bus_ = nullptr;
    bool serving_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    int heldEnd_ = -1;
};
