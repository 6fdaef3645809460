#include "link/backends/DriverFactory.h"

#include "link/backends/D2xxLibraryDriver.h"
#include "link/backends/SystemSerialDriver.h"

std::unique_ptr<FtdiDriver> CreateDriver(const InterfaceSettings& settings, ErrorLog& log) {
    InterfaceSettings::Driver driver = settings.driver;
    if (driver == InterfaceSettings::Driver::Auto) {
#ifdef _WIN32
        driver = InterfaceSettings::Driver::D2xx;
#else
        // Elsewhere the kernel's driver holds the cradle, and the vendor library cannot open it.
        driver = InterfaceSettings::Driver::Serial;
#endif
    }
    if (driver == InterfaceSettings::Driver::D2xx) return std::make_unique<D2xxLibraryDriver>(log);
    return CreateSystemSerialDriver(settings.port, settings.description);
}
