#include "support/FakeLoginManager.h"

#include "support/TempFolder.h"

#include <dbus/dbus.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

bool PrivateBus::available() { return ::access(kDaemon, X_OK) == 0; }

PrivateBus::PrivateBus(const TempFolder& folder) {
    address_ = "unix:path=" + (folder.path() / "bus").string();
    const auto config = folder.path() / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>custom</type><listen>"
                          << address_
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    const std::string notesFile = (folder.path() / "bus.log").string();
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        const int notes = ::open(notesFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

FakeLoginManager::FakeLoginManager(const std::string& address, bool refuse) : refuse_(refuse) {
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

FakeLoginManager::~FakeLoginManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_ != nullptr) {
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
    }
    if (heldEnd_ >= 0) ::close(heldEnd_);
}

std::vector<FakeLoginManager::Request> FakeLoginManager::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool FakeLoginManager::lockHeld(int patienceMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (heldEnd_ < 0) return false;
    pollfd p{heldEnd_, POLLIN, 0};
    return ::poll(&p, 1, patienceMs) == 0;  // no hang-up
}

void FakeLoginManager::serve() {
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

void FakeLoginManager::answer(DBusMessage* call) {
    const char *what = "", *who = "", *why = "", *mode = "";
    dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                          DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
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
        if (heldEnd_ >= 0) ::close(heldEnd_);
        heldEnd_ = ends[0];
    }
    dbus_connection_send(bus_, reply, nullptr);
    dbus_connection_flush(bus_);
    dbus_message_unref(reply);
}
