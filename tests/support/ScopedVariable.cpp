#include "support/ScopedVariable.h"

#include <cstdlib>

namespace {
void Set(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value != nullptr ? value : "");  // an empty value removes the variable
#else
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
#endif
}
}  // namespace

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadValue_ = true;
        old_ = old;
    }
    Set(name, value);
}

ScopedVariable::~ScopedVariable() { Set(name_, hadValue_ ? old_.c_str() : nullptr); }
