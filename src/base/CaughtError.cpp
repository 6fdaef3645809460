#include "base/CaughtError.h"

#include <exception>

namespace {
const char* const kUnknownError = "Unknown error";
}  // namespace

std::string CaughtErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return kUnknownError;
    }
}
