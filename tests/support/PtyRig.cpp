#include "support/PtyRig.h"

#include "sim/SimByteStream.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PtyPair::PtyPair() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return;
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    const char* name = ::ptsname(fd);
    if (name == nullptr) {
        ::close(fd);
        return;
    }
    slavePath_ = name;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    master_ = fd;
}

PtyPair::~PtyPair() {
    closeMaster();
}

void PtyPair::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool PtyPair::send(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return true;
}

std::vector<std::uint8_t> PtyPair::receive(std::size_t count, double seconds) const {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
        } else {
            // The slave side is not open (yet): look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return got;
}

PtyCradleRig::PtyCradleRig(SimByteStream& stream) : stream_(stream) {
    if (!pty_.ok()) return;
    start_ = clock_.now();
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

PtyCradleRig::~PtyCradleRig() {
    stop();
}

void PtyCradleRig::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void PtyCradleRig::run() {
    const int master = pty_.master();
    std::vector<std::uint8_t> pending;  // bytes due to the PC that the pty has not taken yet
    while (running_) {
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, 1);
        const double now = clock_.now() - start_;
        if (ready > 0) {
            std::uint8_t buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                stream_.write(now, buffer, static_cast<std::size_t>(n));
                std::lock_guard<std::mutex> lock(mutex_);
                for (ssize_t i = 0; i < n; ++i) wire_.push_back({now, buffer[i]});
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // Nobody holds the port (between a close and the next open).
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        for (const UsbChip::TimedByte& b : chip_.takeDelivered(clock_.now() - start_)) {
            pending.push_back(b.byte);
        }
        if (!pending.empty()) {
            const ssize_t n = ::write(master, pending.data(), pending.size());
            if (n > 0) {
                pending.erase(pending.begin(), pending.begin() + n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                pending.clear();  // the line has no listener: the bytes are lost
            }
        }
    }
}

std::vector<PtyCradleRig::WireByte> PtyCradleRig::wire() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return wire_;
}

std::vector<std::uint8_t> PtyCradleRig::wireBytes() const {
    std::vector<std::uint8_t> bytes;
    for (const WireByte& b : wire()) bytes.push_back(b.byte);
    return bytes;
}

void PtyCradleRig::clearWire() {
    std::lock_guard<std::mutex> lock(mutex_);
    wire_.clear();
}
