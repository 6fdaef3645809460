#include "link/backends/DriverFactory.h"

#include "base/ErrorLog.h"
#include "link/TraceWriter.h"
#include "link/backends/D2xxLibraryDriver.h"
#include "link/backends/SystemSerialDriver.h"

namespace {

// The first line of a trace of the window: what ran, and the settings that shape the wire.
std::string WindowTraceHeader(const InterfaceSettings& settings) {
    return std::string("{\"trace\":\"tracer wire trace\",\"program\":\"window\",\"version\":\"") +
           ProgramVersionText() + "\",\"product_id_base\":" +
           std::to_string(settings.productIdBase) + ",\"pacing\":\"" +
           (settings.pacing == Pacing::Fast ? "fast" : "standard") + "\"}";
}

}  // namespace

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
    if (!settings.trace.empty() && !overrides.traceLeftToCaller) {
        auto writer = std::make_unique<TraceWriter>(std::move(installed.driver), settings.trace);
        if (writer->ok()) {
            writer->writeHeader(WindowTraceHeader(settings));
            installed.driver = std::move(writer);
        } else {
            log.LogError("Interface", "ReadInterfaceDriver", 0,
                         "The trace " + settings.trace + " cannot be written; the interface is used without it.");
            installed.driver = writer->takeTraced();
        }
    }
    return installed;
}
