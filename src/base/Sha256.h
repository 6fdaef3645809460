#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The SHA-256 digest (FIPS 180-4) of a byte stream, fed in pieces of any size.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();

    void update(const void* data, std::size_t length);
    void update(const std::string& bytes) { update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far; the object starts over afterwards.
    Digest finish();

    // The digest of `bytes` as 64 lower-case hexadecimal digits.
    static std::string hex(const std::string& bytes);
    static std::string hex(const Digest& digest);

private:
    void compress(const std::uint8_t* block);
    void reset();

    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockUsed_ = 0;
    std::uint64_t totalBytes_ = 0;
};
