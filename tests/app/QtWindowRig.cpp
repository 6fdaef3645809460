#include "QtWindowRig.h"

std::unique_ptr<WindowRig> MakeWindowRig(const std::string& scenario) {
    return std::make_unique<QtWindowRig>(scenario);
}
