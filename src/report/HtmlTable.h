#pragma once

#include <string>
#include <vector>

// A chart's figures as an HTML table for screen readers and for print: a caption, a header row,
// and rows whose first cell heads its row. Every text is escaped.
struct HtmlTable {
    std::string caption;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;

    std::string html() const;
};
