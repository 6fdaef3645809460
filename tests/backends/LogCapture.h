#pragma once

#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "support/TempFolder.h"

#include <sstream>
#include <string>
#include <vector>

// A program folder with its error log, and the error texts written to it so far.
struct LogCapture {
    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime{clock, 46188.0};
    ErrorLog log{folder.path(), localTime};

    // The text after "Error = " of every entry, in order.
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        std::istringstream in(folder.read("ErrLog.txt"));
        const std::string label = "Error = ";
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.compare(0, label.size(), label) == 0) texts.push_back(line.substr(label.size()));
        }
        return texts;
    }
    // The whole log file.
    std::string text() const { return folder.read("ErrLog.txt"); }
};
