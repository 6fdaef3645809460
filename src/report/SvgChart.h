#pragma once

#include <string>
#include <vector>

// The report's charts as inline SVG. Each series is drawn in a colour of a palette that colour-
// blind readers tell apart, with a pattern of its own over it, so that a chart printed in grey
// still tells its series apart; bars carry their figures as text where there is room, and each
// bar a tooltip with its figure. Every text is escaped (HtmlEscape).
struct BarChart {
    std::string id;                   // unique in the page: the prefix of the chart's pattern ids
    std::string title;                // the chart's accessible name (its <title> and aria-label)
    std::vector<std::string> labels;  // the categories
    std::vector<std::string> series;  // the series' names
    std::vector<int> styles;          // each series' style (palette entry); empty: 0, 1, ...
    std::vector<std::vector<double>> values;  // [category][series]
    double maxValue = 0;                      // the value axis' end; 0: from the figures
    int decimals = 0;                         // decimals of the figures shown
    std::string unit;                         // after each figure shown ("%", " s")
};

// The palette's entries.
enum ChartStyle { kStyleGreen, kStyleBlue, kStyleRed, kStyleOrange, kStyleGrey, kStyleSky };

// Vertical bars, one per category, the series stacked in each (categories along the bottom).
std::string VerticalBarsSvg(const BarChart& chart);

// Horizontal bars, one row per category with its label above it, the series side by side.
std::string HorizontalBarsSvg(const BarChart& chart);
