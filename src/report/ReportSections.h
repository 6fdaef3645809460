#pragma once

#include "report/ReportFigures.h"

#include <string>
#include <vector>

// One part of the report: a heading, a chart with its figures in a table beside it, and a note;
// a part without figures says so instead of its chart and table.
struct ReportSection {
    std::string id;
    std::string heading;
    std::string svg;    // the chart (empty: nothing to draw)
    std::string table;  // its figures (HTML)
    std::string empty;  // what is said when there is nothing to draw
    std::string note;   // how the figures are counted
};

// The report's parts, in the order they are shown.
std::vector<ReportSection> ReportSections(const ReportFigures& figures);
