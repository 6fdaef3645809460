#pragma once

#include <string>

// Text from the record (serial numbers, reasons, station names are operator and tracer input)
// made inert in an HTML or SVG page: the five markup characters become character references,
// bytes that are not UTF-8 become U+FFFD, and so do the control characters HTML does not allow
// (all but tab, line feed and carriage return). Safe in element text and in quoted attributes.
std::string HtmlEscape(const std::string& text);
