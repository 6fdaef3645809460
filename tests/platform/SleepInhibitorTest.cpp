// The sleep inhibitor against a login manager of the test's own, on a private message bus run
// by the system's bus daemon: what it asks for, and that the hold lasts exactly until release.

#include "platform/SleepInhibitor.h"

#include "support/FakeLoginManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SleepInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << PrivateBus::kDaemon << " not installed";
        bus_ = std::make_unique<PrivateBus>(folder_);
        ASSERT_TRUE(bus_->running());
        busVariable_ = std::make_unique<ScopedVariable>("DBUS_SYSTEM_BUS_ADDRESS",
                                                        bus_->address().c_str());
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
    EXPECT_FALSE(manager.lockHeld(FakeLoginManager::kPatienceMs));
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
    EXPECT_FALSE(manager.lockHeld(FakeLoginManager::kPatienceMs));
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
                               ("unix:path=" + (folder_.path() / "no-bus").string()).c_str());
        SleepInhibitor inhibitor;
        std::string error;
        EXPECT_FALSE(inhibitor.acquire("Tracer Utility", "Testing", error));
        EXPECT_NE(error.find("no system bus"), std::string::npos) << error;
        EXPECT_FALSE(inhibitor.held());
    }
}

}  // namespace
