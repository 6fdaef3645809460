#include "platform/UserConfigFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or, with nothing, removes) an environment variable for the life of the object.
class Variable {
public:
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Variable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        Variable config("XDG_CONFIG_HOME", c.config);
        Variable home("HOME", c.home);
        EXPECT_EQ(UserConfigFolder("tracer-utility"), std::filesystem::path(c.folder))
            << c.config.value_or("(unset)");
    }
}

}  // namespace
