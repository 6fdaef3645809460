/*
 * Streams the page from top to bottom: the head with policy and style, a header on the rows
 * counted and left out, then the sections, or one sentence when no row was counted. Page and
 * section texts go through HtmlEscape, but a section's svg and table are written as they are, so
 * whoever builds them has to escape what they hold. Stream errors are not looked at here;
 * MakeHtmlReport checks the stream afterwards.
 */
#include "report/HtmlReport.h"

#include "report/HtmlText.h"
#include "report/ReportSections.h"

#include <ostream>
#include <string>

namespace {

// Goes into the style element unescaped, so it must not contain a closing style tag. The print
// rules lift the height limit and scrolling from .figures, since rows scrolled out of sight would
// be missing on paper.
const char* const kStyle = R"(
:root { color-scheme: light; }
body { font-family: system-ui, sans-serif; color: #111; background: #fff; margin: 1.5rem; }
h1 { font-size: 1.5rem; margin: 0 0 .5rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 .5rem; border-bottom: 1px solid #888; }
.about, .note, .empty { max-width: 60rem; }
.empty { font-style: italic; }
.pair { display: flex; flex-wrap: wrap; gap: 1.5rem; align-items: flex-start; }
figure { margin: 0; flex: 1 1 32rem; max-width: 760px; }
figure svg { width: 100%; height: auto; display: block; }
.figures { flex: 0 1 auto; max-width: 36rem; max-height: 24rem; overflow: auto; }
table { border-collapse: collapse; font-size: .85rem; }
caption { text-align: left; font-weight: 600; padding-bottom: .25rem; }
th, td { border: 1px solid #999; padding: .15rem .5rem; }
td { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
th[scope=row] { text-align: left; font-weight: normal; min-width: 6.5em; }
svg text { font-family: system-ui, sans-serif; fill: #111; }
svg .axis { font-size: 10px; }
svg .legend, svg .label { font-size: 12px; }
svg .value { font-size: 10px; }
svg .grid { stroke: #ccc; stroke-width: 1; }
svg .baseline { stroke: #000; stroke-width: 1; }
svg .bar { stroke: #000; stroke-width: .5; }
@media print {
  body { margin: 0; color: #000; }
  h2 { break-after: avoid; }
  section { break-inside: avoid; }
  .figures { max-width: none; max-height: none; overflow: visible; }
  .pair { display: block; }
  figure { max-width: 100%; margin-bottom: .5rem; }
  th, td { border-color: #000; }
}
)";

// The id is the section's anchor and, with "-h" added, the heading's id, which aria-labelledby
// points to. An id "battery" gives the heading "battery-h"; two sections with the same id would
// clash.
void WriteSection(std::ostream& out, const ReportSection& s) {
    out << "<section id=\"" << HtmlEscape(s.id) << "\" aria-labelledby=\"" << HtmlEscape(s.id)
        << "-h\"><h2 id=\"" << HtmlEscape(s.id) << "-h\">" << HtmlEscape(s.heading) << "</h2>\n";
    // An empty svg means there is no chart: the table is dropped with it and the section's empty
    // text stands in. The note is written in both cases.
    if (s.svg.empty()) {
        out << "<p class=\"empty\">" << HtmlEscape(s.empty) << "</p>\n";
    } else {
        out << "<div class=\"pair\"><figure>" << s.svg << "</figure>\n<div class=\"figures\">"
            << s.table << "</div></div>\n";
    }
    if (!s.note.empty()) out << "<p class=\"note\">" << HtmlEscape(s.note) << "</p>\n";
    out << "</section>\n";
}

}  // namespace

void WriteHtmlReport(std::ostream& out, const ReportFigures& figures, const ReportPage& page) {
    // The policy stands ahead of the style element, as one in a meta element governs only what
    // follows it. Without 'unsafe-inline' for styles the browser would ignore kStyle.
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Service record report</title><style>"
        << kStyle << "</style></head>\n<body>\n<header><h1>Service record report</h1>\n"
        << "<p class=\"about\">" << HtmlEscape(std::to_string(figures.rows)) << " rows of "
        << HtmlEscape(page.source);
    if (!page.sinceDay.empty()) out << " from " << HtmlEscape(page.sinceDay) << " on";
    out << ", made " << HtmlEscape(page.generated)
        << ". Days are UTC calendar days (00:00 to 24:00 UTC), as the record keeps its times."
        << "</p>\n";
    if (figures.rowsBefore > 0) {
        out << "<p class=\"about\">" << figures.rowsBefore << " earlier rows are left out.</p>\n";
    }
    if (figures.rowsWithoutTime > 0) {
        out << "<p class=\"about\">" << figures.rowsWithoutTime
            << " rows without a readable time are left out of every figure.</p>\n";
    }
    out << "</header>\n<main>\n";
    // Only rows kept are counted here, so a record whose rows all lie before sinceDay or lack a
    // time also ends up in this branch, with the counts above telling why.
    if (figures.rows == 0) {
        out << "<p class=\"empty\" id=\"no-rows\">The service record has no rows";
        if (!page.sinceDay.empty()) out << " from " << HtmlEscape(page.sinceDay) << " on";
        out << ": there is nothing to chart.</p>\n";
    } else {
        for (const ReportSection& s : ReportSections(figures)) WriteSection(out, s);
    }
    out << "</main>\n</body></html>\n";
}
