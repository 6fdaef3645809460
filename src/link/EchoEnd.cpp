#include "link/EchoEnd.h"

#include "link/WireBytes.h"

EchoEnd::EchoEnd(const std::vector<std::uint8_t>& frame) : pattern_(frame) {
    pattern_.push_back(wire::kEchoEndH);
    pattern_.push_back(wire::kEchoEndV);
    fallback_.assign(pattern_.size() + 1, 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < pattern_.size(); ++i) {
        while (k > 0 && pattern_[i] != pattern_[k]) k = fallback_[k];
        if (pattern_[i] == pattern_[k]) ++k;
        fallback_[i + 1] = k;
    }
}

bool EchoEnd::push(std::uint8_t byte) {
    while (matched_ > 0 && byte != pattern_[matched_]) matched_ = fallback_[matched_];
    if (byte == pattern_[matched_]) ++matched_;
    if (matched_ < pattern_.size()) return false;
    matched_ = fallback_[matched_];
    return true;
}
