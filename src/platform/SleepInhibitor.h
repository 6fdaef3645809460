#pragma once

#include <memory>
#include <string>

// Holds off the computer's automatic sleep while an operation must not be cut short (a firmware
// upgrade, a test run): on Linux through the login manager's sleep inhibitor lock on the system
// bus, on Windows through the thread's execution state. A system without such a service simply
// does not hold off sleep: acquire() says why, and the program goes on.
class SleepInhibitor {
public:
    SleepInhibitor();
    ~SleepInhibitor();  // lets go of what it holds
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Holds off sleep until release(); `who` and `why` are what the system's tools show of the
    // hold. True when it is held (also when it already was); false with the reason in `error`.
    bool acquire(const std::string& who, const std::string& why, std::string& error);
    void release();
    bool held() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
