// The lock that keeps a serial device to one program, on a pseudo-terminal as the device.

#include "platform/PortLock.h"
#include "support/PtyRig.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PortLock, TheDeviceIsHeldWhateverNameItIsReachedBy) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TempFolder folder;
    const std::filesystem::path link = folder.path() / "cradle";
    std::filesystem::create_symlink(pty.slavePath(), link);

    PortLock first;
    ASSERT_EQ(first.acquire(pty.slavePath()), PortAccess::Granted);
    for (const std::string& name : {pty.slavePath(), link.string()}) {
        PortLock second;
        EXPECT_EQ(second.acquire(name), PortAccess::InUse) << name;
        EXPECT_EQ(ProbePort(name), PortAccess::InUse) << name;
    }

    first.release();
    PortLock second;
    EXPECT_EQ(second.acquire(link.string()), PortAccess::Granted);
    EXPECT_EQ(ProbePort(pty.slavePath()), PortAccess::InUse);
}

TEST(PortLock, ADeviceThatCannotBeOpenedSaysWhy) {
    TempFolder folder;
    EXPECT_EQ(ProbePort((folder.path() / "no-such-port").string()), PortAccess::Missing);
    PortLock lock;
    EXPECT_EQ(lock.acquire((folder.path() / "no-such-port").string()), PortAccess::Missing);

    // A device the user may not open: tried by an ordinary user, also when the test runs as root.
    const std::filesystem::path locked = folder.write("ttyLocked", "");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        PortLock attempt;
        const bool denied = attempt.acquire(locked.string()) == PortAccess::PermissionDenied &&
                            ProbePort(locked.string()) == PortAccess::PermissionDenied;
        ::_exit(denied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
