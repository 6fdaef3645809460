#include "Win32WindowRig.h"

std::unique_ptr<WindowRig> MakeWindowRig(const std::string& scenario) {
    return std::make_unique<Win32WindowRig>(scenario);
}
