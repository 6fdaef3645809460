#include "platform/SleepInhibitor.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The login manager's inhibitor lock: Inhibit("sleep", who, why, "block") answers with a file
// descriptor, and sleep is held off for as long as any copy of it stays open.
const char* const kService = "org.freedesktop.login1";
const char* const kObject = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";
const char* const kMethod = "Inhibit";
const char* const kWhat = "sleep";
const char* const kMode = "block";
constexpr int kReplyMilliseconds = 3000;

const char* const kSystemBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";
const char* const kDefaultSystemBus = "unix:path=/var/run/dbus/system_bus_socket";
const char* const kLibraryName = "libdbus-1.so.3";

// The D-Bus library, loaded at run time: a system without it still runs the program, only
// without holding off sleep. Loaded once and kept for the life of the process.
struct DBusLibrary {
    decltype(&::dbus_error_init) errorInit = nullptr;
    decltype(&::dbus_error_free) errorFree = nullptr;
    decltype(&::dbus_error_is_set) errorIsSet = nullptr;
    decltype(&::dbus_connection_open_private) openPrivate = nullptr;
    decltype(&::dbus_bus_register) busRegister = nullptr;
    decltype(&::dbus_connection_close) close = nullptr;
    decltype(&::dbus_connection_unref) unrefConnection = nullptr;
    decltype(&::dbus_message_new_method_call) newMethodCall = nullptr;
    decltype(&::dbus_message_append_args) appendArgs = nullptr;
    decltype(&::dbus_connection_send_with_reply_and_block) sendAndWait = nullptr;
    decltype(&::dbus_message_get_args) getArgs = nullptr;
    decltype(&::dbus_message_unref) unrefMessage = nullptr;
    std::string loadError;

    bool usable() const { return loadError.empty(); }

    static const DBusLibrary& instance() {
        static const DBusLibrary library = load();
        return library;
    }

private:
    template <typename F>
    static bool find(void* handle, const char* name, F& function, std::string& missing) {
        function = reinterpret_cast<F>(::dlsym(handle, name));
        if (function == nullptr && missing.empty()) missing = name;
        return function != nullptr;
    }

    static DBusLibrary load() {
        DBusLibrary l;
        void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* text = ::dlerror();
            l.loadError = text != nullptr ? text : kLibraryName;
            return l;
        }
        std::string missing;
        find(handle, "dbus_error_init", l.errorInit, missing);
        find(handle, "dbus_error_free", l.errorFree, missing);
        find(handle, "dbus_error_is_set", l.errorIsSet, missing);
        find(handle, "dbus_connection_open_private", l.openPrivate, missing);
        find(handle, "dbus_bus_register", l.busRegister, missing);
        find(handle, "dbus_connection_close", l.close, missing);
        find(handle, "dbus_connection_unref", l.unrefConnection, missing);
        find(handle, "dbus_message_new_method_call", l.newMethodCall, missing);
        find(handle, "dbus_message_append_args", l.appendArgs, missing);
        find(handle, "dbus_connection_send_with_reply_and_block", l.sendAndWait, missing);
        find(handle, "dbus_message_get_args", l.getArgs, missing);
        find(handle, "dbus_message_unref", l.unrefMessage, missing);
        if (!missing.empty()) l.loadError = std::string(kLibraryName) + " has no " + missing;
        return l;
    }
};

// A D-Bus error that frees itself.
struct Error {
    explicit Error(const DBusLibrary& l) : lib(l) { lib.errorInit(&error); }
    ~Error() { lib.errorFree(&error); }
    bool set() { return lib.errorIsSet(&error) != 0; }
    std::string text() const {
        return std::string(error.name ? error.name : "") + ": " +
               (error.message ? error.message : "");
    }
    const DBusLibrary& lib;
    DBusError error;
};

// The system bus's address: the one the environment names, else the standard one (read at each
// call, so that a test can name its own bus).
std::string SystemBusAddress() {
    const char* named = std::getenv(kSystemBusVariable);
    return named != nullptr && *named != '\0' ? named : kDefaultSystemBus;
}

// Asks for the lock; the descriptor that holds it, or -1 with the reason.
int Inhibit(const DBusLibrary& lib, const std::string& who, const std::string& why,
            std::string& error) {
    Error err(lib);
    DBusConnection* bus = lib.openPrivate(SystemBusAddress().c_str(), &err.error);
    if (bus == nullptr) {
        error = "no system bus (" + err.text() + ")";
        return -1;
    }
    int fd = -1;
    if (!lib.busRegister(bus, &err.error)) {
        error = "system bus: " + err.text();
    } else if (DBusMessage* call = lib.newMethodCall(kService, kObject, kInterface, kMethod)) {
        const char* what = kWhat;
        const char* whoText = who.c_str();
        const char* whyText = why.c_str();
        const char* mode = kMode;
        if (lib.appendArgs(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &whoText,
                           DBUS_TYPE_STRING, &whyText, DBUS_TYPE_STRING, &mode,
                           DBUS_TYPE_INVALID)) {
            DBusMessage* reply = lib.sendAndWait(bus, call, kReplyMilliseconds, &err.error);
            if (reply == nullptr) {
                error = "the login manager refused: " + err.text();
            } else {
                if (!lib.getArgs(reply, &err.error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) {
                    error = "the login manager's answer: " + err.text();
                    fd = -1;
                }
                lib.unrefMessage(reply);
            }
        } else {
            error = "out of memory";
        }
        lib.unrefMessage(call);
    } else {
        error = "out of memory";
    }
    // The lock lives in the descriptor, not in the connection.
    lib.close(bus);
    lib.unrefConnection(bus);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // programs started later do not keep it
    return fd;
}

}  // namespace

struct SleepInhibitor::Impl {
    int fd = -1;
};

SleepInhibitor::SleepInhibitor() : d_(std::make_unique<Impl>()) {}

SleepInhibitor::~SleepInhibitor() { release(); }

bool SleepInhibitor::held() const { return d_->fd >= 0; }

bool SleepInhibitor::acquire(const std::string& who, const std::string& why, std::string& error) {
    if (held()) return true;
    const DBusLibrary& lib = DBusLibrary::instance();
    if (!lib.usable()) {
        error = "no D-Bus library (" + lib.loadError + ")";
        return false;
    }
    d_->fd = Inhibit(lib, who, why, error);
    return held();
}

void SleepInhibitor::release() {
    if (d_->fd < 0) return;
    ::close(d_->fd);
    d_->fd = -1;
}
