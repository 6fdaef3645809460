// The sleep inhibitor against a login manager of the test's own, on a private message bus run
// by the system's bus daemon: what it asks for, and that the hold lasts exactly until release.

#include "platform/SleepInhibitor.h"

#include "support/TempFolder.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kDaemon = "/usr/bin/dbus-daemon";
constexpr int kPatienceMs = 5000;

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_.empty()) {
            ::unsetenv(name_);
        } else {
            ::setenv(name_, old_.c_str(), 1);
        }
    }

private:
    const char* name_;
    std::string old_;
};

// A bus daemon on a socket in a temporary folder, ended with the object.
class PrivateBus {
public:
    explicit PrivateBus(const TempFolder& folder) {
        address_ = "unix:path=" + (folder.path() / "bus").string();
        const auto config = folder.path() / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                 "Configuration 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                 "busconfig.dtd\">\n"
                                 "<busconfig><type>custom</type><listen>"
                              << address_
                              << "</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // The daemon's notes go to a file beside its socket, not into the test's output.
            const int notes = ::open((folder.path() / "bus.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (notes >= 0) ::dup2(notes, STDERR_FILENO);
            const std::string configArg = "--config-file=" + config.string();
            const std::string printArg = "--print-address=" + std::to_string(ready[1]);
            ::execl(kDaemon, kDaemon, configArg.c_str(), printArg.c_str(), "--nofork",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The daemon prints its address once it listens.
        char buffer[512];
        running_ = pid_ > 0 && ::read(ready[0], buffer, sizeof buffer) > 0;
        ::close(ready[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return running_; }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// The login manager's Inhibit method: answers with one end of a pipe and keeps the other, on
// which it sees when the last copy of the answered end is closed.
class FakeLoginManager {
public:
    struct Request {
        std::string what, who, why, mode;
    };

    FakeLoginManager(const std::string& address, bool refuse) : refuse_(refuse) {
        DBusError error;
        dbus_error_init(&error);
        bus_ = dbus_connection_open_private(address.c_str(), &error);
        if (bus_ == nullptr || !dbus_bus_register(bus_, &error) ||
            dbus_bus_request_name(bus_, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            dbus_error_free(&error);
            return;
        }
        serving_ = true;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeLoginManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (bus_ != nullptr) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
        if (heldEnd_ >= 0) ::close(heldEnd_);
    }
    bool serving() const { return serving_; }

    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Whether the descriptor handed out is still open somewhere. The bus daemon lets go of its
    // own copy a moment after passing it on, so a hold is taken as ended once the hang-up
    // comes within `patienceMs`.
    bool lockHeld(int patienceMs = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (heldEnd_ < 0) return false;
        pollfd p{heldEnd_, POLLIN, 0};
        return ::poll(&p, 1, patienceMs) == 0;  // no hang-up
    }

private:
    void serve() {
        while (!stop_) {
            dbus_connection_read_write(bus_, 20);
            while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "Inhibit")) {
                    answer(m);
                }
                dbus_message_unref(m);
            }
        }
    }

    void answer(DBusMessage* call) {
        const char *what = "", *who = "", *why = "", *mode = "";
        dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                              DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode,
                              DBUS_TYPE_INVALID);
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({what, who, why, mode});
        DBusMessage* reply = nullptr;
        if (refuse_) {
            reply = dbus_message_new_error(call, "org.freedesktop.DBus.Error.AccessDenied",
                                           "Permission denied");
        } else {
            int ends[2];
            if (::pipe(ends) != 0) return;
            reply = dbus_message_new_method_return(call);
            dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
            ::close(ends[1]);  // the message holds its own copy until it is sent
            heldEnd_ = ends[0];
        }
        dbus_connection_send(bus_, reply, nullptr);
        dbus_connection_flush(bus_);
        dbus_message_unref(reply);
    }

    bool refuse_;
    DBusConnection* bus_ = nullptr;
    bool serving_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    int heldEnd_ = -1;
};

class SleepInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kDaemon, X_OK) != 0) GTEST_SKIP() << kDaemon << " not installed";
        bus_ = std::make_unique<PrivateBus>(folder_);
        ASSERT_TRUE(bus_->running());
        busVariable_ =
            std::make_unique<ScopedVariable>("DBUS_SYSTEM_BUS_ADDRESS", bus_->address());
    }

    TempFolder folder_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<ScopedVariable> busVariable_;
};

TEST_F(SleepInhibitorTest, HoldsTheLoginManagersSleepLockUntilReleased) {
    FakeLoginManager manager(bus_->address(), false);
    ASSERT_TRUE(manager.serving());
    SleepInhibitor inhibitor;
    std::string error;
    ASSERT_TRUE(inhibitor.acquire("Tracer Utility", "Upgrading tracer VT500456", error)) << error;
    EXPECT_TRUE(inhibitor.held());

    const auto requests = manager.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].what, "sleep");
    EXPECT_EQ(requests[0].who, "Tracer Utility");
    EXPECT_EQ(requests[0].why, "Upgrading tracer VT500456");
    EXPECT_EQ(requests[0].mode, "block");
    EXPECT_TRUE(manager.lockHeld());

    // Held already: nothing more is asked.
    EXPECT_TRUE(inhibitor.acquire("Tracer Utility", "again", error));
    EXPECT_EQ(manager.requests().size(), 1u);

    inhibitor.release();
    EXPECT_FALSE(inhibitor.held());
    EXPECT_FALSE(manager.lockHeld(kPatienceMs));
}

TEST_F(SleepInhibitorTest, LetsGoWhenItGoesAway) {
    FakeLoginManager manager(bus_->address(), false);
    ASSERT_TRUE(manager.serving());
    {
        SleepInhibitor inhibitor;
        std::string error;
        ASSERT_TRUE(inhibitor.acquire("Tracer Utility", "Testing", error)) << error;
        EXPECT_TRUE(manager.lockHeld());
    }
    EXPECT_FALSE(manager.lockHeld(kPatienceMs));
}

TEST_F(SleepInhibitorTest, ARefusalOrNoServiceIsReportedAndNothingIsHeld) {
    {
        FakeLoginManager refusing(bus_->address(), true);
        ASSERT_TRUE(refusing.serving());
        SleepInhibitor inhibitor;
        std::string error;
        EXPECT_FALSE(inhibitor.acquire("Tracer Utility", "Testing", error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        EXPECT_FALSE(inhibitor.held());
    }
    {
        // A bus without a login manager on it.
        SleepInhibitor inhibitor;
        std::string error;
        EXPECT_FALSE(inhibitor.acquire("Tracer Utility", "Testing", error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(inhibitor.held());
    }
    {
        // No bus at all.
        ScopedVariable nowhere("DBUS_SYSTEM_BUS_ADDRESS",
                               "unix:path=" + (folder_.path() / "no-bus").string());
        SleepInhibitor inhibitor;
        std::string error;
        EXPECT_FALSE(inhibitor.acquire("Tracer Utility", "Testing", error));
        EXPECT_NE(error.find("no system bus"), std::string::npos) << error;
        EXPECT_FALSE(inhibitor.held());
    }
}

}  // namespace
