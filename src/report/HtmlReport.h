#pragma once

#include "report/ReportFigures.h"

#include <iosfwd>
#include <string>

// What the page says about itself.
struct ReportPage {
    std::string source;     // where the rows came from (a file, the fleet's database)
    std::string sinceDay;   // the first day counted ("YYYY-MM-DD"), empty for all
    std::string generated;  // when the page was made, ISO 8601 UTC
};

// Writes the report as one self-contained HTML page: inline SVG charts, each with its figures in
// a table beside it; no script, font, image or style from elsewhere (a content security policy
// forbids them); a print stylesheet. A record without rows gives a page that says so.
void WriteHtmlReport(std::ostream& out, const ReportFigures& figures, const ReportPage& page);
