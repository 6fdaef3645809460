/*
 * Builds the table as one string, escaping each text as it is added. Rows are not checked against
 * the headers: a short row simply gives fewer cells.
 */
#include "report/HtmlTable.h"

#include "report/HtmlText.h"

std::string HtmlTable::html() const {
    std::string out = "<table><caption>" + HtmlEscape(caption) + "</caption><thead><tr>";
    for (const std::string& h : headers) out += "<th scope=\"col\">" + HtmlEscape(h) + "</th>";
    out += "</tr></thead><tbody>";
    for (const auto& row : rows) {
        out += "<tr>";
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += i == 0 ? "<th scope=\"row\">" + HtmlEscape(row[i]) + "</th>"
                          : "<td>" + HtmlEscape(row[i]) + "</td>";
        }
        out += "</tr>";
    }
    return out + "</tbody></table>";
}
