#include "link/DeviceListing.h"

#include <cstring>

FT_STATUS ListDescription(FtdiDriver& driver, std::uint32_t index, std::string& description) {
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    const FT_STATUS status = driver.FT_ListDevicesByIndex(index, buffer);
    const void* nul = std::memchr(buffer, '\0', sizeof buffer);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : sizeof buffer;
    description.assign(buffer, length);
    return status;
}
