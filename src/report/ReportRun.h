#pragma once

#include "report/ReportFigures.h"

#include <filesystem>
#include <string>

class ReportSource;

// What making a report gave.
struct ReportRun {
    bool ok = false;
    std::string error;  // why not: the rows could not be read, or the page not written
    ReportFigures figures;
};

// Reads the source's rows (from `sinceDay` on, when not empty) into the figures and writes the
// page to `file`: first to a file beside it, which then takes its place, so that a page is never
// left half written. `generated`: the time the page says it was made.
ReportRun MakeHtmlReport(ReportSource& source, const std::string& sinceDay,
                         const std::filesystem::path& file, const std::string& generated);
