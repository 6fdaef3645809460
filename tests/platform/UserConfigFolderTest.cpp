#include "platform/UserConfigFolder.h"

#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(UserConfigFolderTest, FollowsTheUsersConfigurationHome) {
    struct Case {
        std::optional<std::string> config, home;
        std::string folder;
    };
    const Case cases[] = {
        {"/srv/conf", "/home/tech", "/srv/conf/tracer-utility"},
        {std::nullopt, "/home/tech", "/home/tech/.config/tracer-utility"},
        {"relative/conf", "/home/tech", "/home/tech/.config/tracer-utility"},  // not absolute
        {"", "/home/tech", "/home/tech/.config/tracer-utility"},
    };
    for (const Case& c : cases) {
        ScopedVariable config("XDG_CONFIG_HOME", c.config ? c.config->c_str() : nullptr);
        ScopedVariable home("HOME", c.home ? c.home->c_str() : nullptr);
        EXPECT_EQ(UserConfigFolder("tracer-utility"), std::filesystem::path(c.folder))
            << c.config.value_or("(unset)");
    }
}

}  // namespace
