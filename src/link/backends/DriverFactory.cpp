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

InterfaceDriver ReadInterfaceDriver(const std::filesystem::path& settingsFolder, ErrorLog& log,
                                    const InterfaceOverrides& overrides) {
    InterfaceDriver installed;
    InterfaceSettings& settings = installed.settings;
    settings = ReadInterfaceSettings(settingsFolder, log);
    if (overrides.refuseUnreadableFile && settings.fileError != FileReadError::None &&
        settings.fileError != FileReadError::NotFound) {
        installed.error = InterfaceError::UnreadableFile;
        return installed;
    }
    if (overrides.port) {
        // The port names a serial device: the vendor library cannot use it.
        if (settings.driver == InterfaceSettings::Driver::D2xx) {
            installed.error = InterfaceError::PortNeedsSerialDriver;
            return installed;
        }
        settings.driver = InterfaceSettings::Driver::Serial;
        settings.port = *overrides.port;
    }
    if (overrides.description) {
        if (settings.port.empty() || settings.driver == InterfaceSettings::Driver::D2xx) {
            installed.error = InterfaceError::DescriptionWithoutPort;
            return installed;
        }
        settings.description = *overrides.description;
    }
    installed.driver = CreateDriver(settings, log);
    return installed;
}
