#include "support/Fifo.h"

#include <chrono>
#include <future>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Windows has no FIFO in the file system; the work is only timed.
bool MakeFifo(const std::filesystem::path&) { return false; }

bool ReturnsWithoutBlocking(const std::filesystem::path&, const std::function<void()>& work,
                            double seconds) {
    std::future<void> done = std::async(std::launch::async, work);
    const bool returned =
        done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    done.get();
    return returned;
}

#else

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool ReturnsWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& work,
                            double seconds) {
    std::future<void> done = std::async(std::launch::async, work);
    const auto wait = std::chrono::duration<double>(seconds);
    if (done.wait_for(wait) == std::future_status::ready) {
        done.get();
        return true;
    }
    // A blocked open for reading waits for a writer, one for writing for a reader: a reader
    // comes and stays, draining what is written, while writers come and go, which also ends the
    // reading side's wait; the reader leaves once the work has returned.
    int reader = -1;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        char drain[4096];
        while (reader >= 0 && ::read(reader, drain, sizeof drain) > 0) {
        }
    }
    if (reader >= 0) ::close(reader);
    done.get();
    return false;
}

#endif
