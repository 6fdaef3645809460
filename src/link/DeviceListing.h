#pragma once

#include "link/FtdiDriver.h"

#include <cstdint>
#include <string>

// Lists device `index` by its description into a cleared 256-character buffer. `description`
// takes the text of the buffer up to its first NUL (the whole buffer when the driver left none),
// also when the listing failed. Returns the driver's status.
FT_STATUS ListDescription(FtdiDriver& driver, std::uint32_t index, std::string& description);
