#pragma once

#include <string>

struct OpenRefusal;

// The status of a window whose interface could not be opened: "No Caldrix USB Devices Found!",
// and below it, when the driver told why, the cause and what to do about it.
std::string NotConnectedStatus(const OpenRefusal& refusal);

// The cause alone (empty when the driver told none).
std::string RefusalCause(const OpenRefusal& refusal);
