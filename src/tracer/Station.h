#pragma once

#include "base/ErrorLog.h"
#include "link/D2XX.h"
#include "link/FrameBuffers.h"
#include "link/Transactions.h"
#include "tracer/BatterySettings.h"
#include "tracer/Codecs.h"
#include "tracer/DisplaySettings.h"
#include "tracer/StationFolders.h"
#include "tracer/TracerHeader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class Clock;
class LocalTime;
class Panel;
class FtdiDriver;

// The window's variables that the operations share.
struct OperatorState {
    std::int16_t ErrLine = 0;       // step marker passed to LogError
    std::int16_t TestStep = 0;      // test cycle step (1..10 during a cycle)
    bool TestPassed = false;
    std::int16_t ReadResult = 0;    // status of the last tracer read
    bool FirmwareLoaded = false;
    std::int32_t BlocksLoaded = 0;
    std::string SavedSerialNumber;
};

// Everything one run of the program works on: one tracer, one port, one set of buffers.
// Built once by the window (or the command line, or a test) and passed by reference.
struct Station {
    Station(Clock& clock, Panel& panel, LocalTime& localTime, FtdiDriver& driver,
            const StationFolders& folders,
            std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE)
        : clock(clock),
          panel(panel),
          localTime(localTime),
          folders(folders),
          log(folders.log, localTime),
          link(driver, clock, panel, buffers, interfaceProductIdBase, &log),
          transactions(link, clock, buffers, &log),
          codecs(buffers, log, SingleByteCodePage, header.Info.HeaderCorrupt) {}

    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    Clock& clock;
    Panel& panel;
    LocalTime& localTime;
    StationFolders folders;
    ErrorLog log;

    bool SingleByteCodePage = true;
    // The decimal separator of the system's regional settings (the window) or of the locale (the
    // command line); the front end sets it before start-up, which hands it to the displays.
    std::string SystemDecimalSeparator = ".";
    FrameBuffers buffers;
    D2XX link;
    Transactions transactions;
    TracerHeader header;
    Codecs codecs;
    BatterySettings battery;
    DisplaySettings display;
    OperatorState operatorState;
    TracerInfo ProgramInfo;  // the settings the test cycle programs into the tracer
    // What the first and the last header read that got a serial number learned (since the
    // operation began): kept when a later read fails or another tracer answers.
    std::optional<TracerInfo> FirstAnswered;
    std::optional<TracerInfo> LastAnswered;
};
