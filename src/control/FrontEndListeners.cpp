#include "control/FrontEndListeners.h"

#include "control/Controller.h"
#include "platform/HostName.h"
#include "tracer/Station.h"

FrontEndListeners::FrontEndListeners(Controller& controller, Tracer tracer,
                                     const std::string& recordsDatabase)
    : controller_(controller),
      sleep_(inhibitor_, controller.station().log),
      record_(controller.station(), utcTime_, HostName(), tracer == Tracer::Simulated) {
    controller_.addListener(sleep_);
    controller_.addListener(fineTimer_);
    controller_.addListener(record_);
    if (!recordsDatabase.empty() && tracer == Tracer::Real) {
        shipping_.emplace(controller.station().log, record_.record().file(), recordsDatabase);
        controller_.addListener(*shipping_);  // after the record: ships the rows just written
    }
}

FrontEndListeners::~FrontEndListeners() {
    if (hexFolder_) controller_.removeListener(*hexFolder_);
    if (shipping_) controller_.removeListener(*shipping_);
    controller_.removeListener(record_);
    controller_.removeListener(fineTimer_);
    controller_.removeListener(sleep_);
}

void FrontEndListeners::rememberHexFolder(const std::filesystem::path& settingsFolder) {
    if (hexFolder_) controller_.removeListener(*hexFolder_);
    hexFolder_.emplace(settingsFolder);
    controller_.addListener(*hexFolder_);
}
