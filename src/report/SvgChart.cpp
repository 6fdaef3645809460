#include "report/SvgChart.h"

#include "base/NumberFormat.h"
#include "report/HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

namespace {

struct Style {
    const char* colour;
    const char* pattern;  // SVG drawn over the colour in an 8 x 8 tile; empty: plain colour
};

// Okabe and Ito's palette, each entry with a pattern of its own.
const Style kStyles[] = {
    {"#009E73", ""},  // green, plain
    {"#56B4E9", "<path d='M-2,2 l4,-4 M0,8 l8,-8 M6,10 l4,-4' stroke='#000' stroke-width='1.3'/>"},
    {"#D55E00", "<path d='M0,0 l8,8 M8,0 l-8,8' stroke='#000' stroke-width='1.2'/>"},
    {"#E69F00", "<circle cx='4' cy='4' r='1.6' fill='#000'/>"},
    {"#BBBBBB", "<path d='M0,4 h8' stroke='#000' stroke-width='1.3'/>"},
    {"#0072B2", "<path d='M4,0 v8' stroke='#fff' stroke-width='1.5'/>"},
};
constexpr int kStyleCount = sizeof kStyles / sizeof kStyles[0];

constexpr double kWidth = 760;

int StyleOf(const BarChart& chart, std::size_t series) {
    const int style =
        series < chart.styles.size() ? chart.styles[series] : static_cast<int>(series);
    return ((style % kStyleCount) + kStyleCount) % kStyleCount;
}

std::string Fill(const BarChart& chart, std::size_t series) {
    return "url(#" + chart.id + "-s" + std::to_string(StyleOf(chart, series)) + ")";
}

std::string Num(double value) { return FormatFixed(value, 1); }

std::string Figure(const BarChart& chart, double value) {
    return FormatFixed(value, chart.decimals) + chart.unit;
}

// A round end for the value axis at or above `value`, whose quarters are round too.
double NiceCeiling(double value) {
    if (value <= 0) return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 4.0, 6.0, 8.0, 10.0}) {
        if (value <= step * magnitude + 1e-9) return step * magnitude;
    }
    return 10 * magnitude;
}

double AxisEnd(const BarChart& chart, bool stacked) {
    if (chart.maxValue > 0) return chart.maxValue;
    double most = 0;
    for (const auto& row : chart.values) {
        double sum = 0;
        for (const double v : row) {
            sum += stacked ? v : 0;
            most = std::max(most, stacked ? sum : v);
        }
    }
    return NiceCeiling(most);
}

// The start of the chart: the element with its accessible name, the series' patterns, the legend.
void Begin(std::ostringstream& svg, const BarChart& chart, double height, double& legendBottom) {
    svg << "<svg role='img' viewBox='0 0 " << Num(kWidth) << ' ' << Num(height) << "' width='"
        << Num(kWidth) << "' aria-label='" << HtmlEscape(chart.title) << "'><title>"
        << HtmlEscape(chart.title) << "</title><defs>";
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const int style = StyleOf(chart, s);
        svg << "<pattern id='" << HtmlEscape(chart.id) << "-s" << style
            << "' patternUnits='userSpaceOnUse' width='8' height='8'><rect width='8' height='8' "
               "fill='"
            << kStyles[style].colour << "'/>" << kStyles[style].pattern << "</pattern>";
    }
    svg << "</defs><rect width='100%' height='100%' fill='#fff'/>";
    legendBottom = 8;
    if (chart.series.size() < 2) return;
    double x = 8;
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        svg << "<rect x='" << Num(x) << "' y='8' width='16' height='12' fill='"
            << HtmlEscape(Fill(chart, s)) << "' stroke='#000' stroke-width='.8'/><text x='"
            << Num(x + 21) << "' y='18.5' class='legend'>" << HtmlEscape(chart.series[s])
            << "</text>";
        x += 32 + 7.5 * static_cast<double>(chart.series[s].size());
    }
    legendBottom = 30;
}

// The label shortened to `most` characters (bytes of UTF-8 counted as characters).
std::string Shortened(const std::string& label, std::size_t most) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80 && ++chars > most) {
            return label.substr(0, i) + "\u2026";
        }
    }
    return label;
}

}  // namespace

std::string VerticalBarsSvg(const BarChart& chart) {
    const double height = 320, left = 52, right = 12, bottom = 70;
    std::ostringstream svg;
    double top = 0;
    Begin(svg, chart, height, top);
    top += 14;
    const double plotWidth = kWidth - left - right;
    const double plotHeight = height - top - bottom;
    const double end = AxisEnd(chart, true);
    const auto y = [&](double v) { return top + plotHeight * (1 - v / end); };

    // The value axis: five lines with their figures, with the decimals its quarters need.
    const double quarter = end / 4;
    const int axisDecimals = quarter == std::floor(quarter)             ? 0
                             : quarter * 10 == std::floor(quarter * 10) ? 1
                                                                        : 2;
    for (int i = 0; i <= 4; ++i) {
        const double v = end * i / 4;
        svg << "<line x1='" << Num(left) << "' x2='" << Num(kWidth - right) << "' y1='" << Num(y(v))
            << "' y2='" << Num(y(v)) << "' class='grid'/><text x='" << Num(left - 6) << "' y='"
            << Num(y(v) + 4) << "' text-anchor='end' class='axis'>"
            << HtmlEscape(FormatFixed(v, axisDecimals) + chart.unit) << "</text>";
    }

    const std::size_t n = chart.labels.size();
    const double slot = n ? plotWidth / static_cast<double>(n) : plotWidth;
    const double bar = std::max(1.0, slot * 0.78);
    // Every how many categories one is named along the bottom.
    const auto every = static_cast<std::size_t>(std::max(1.0, std::ceil(22.0 / slot)));
    for (std::size_t c = 0; c < n; ++c) {
        const double x = left + slot * static_cast<double>(c) + (slot - bar) / 2;
        double sum = 0;
        const std::string label = HtmlEscape(chart.labels[c]);
        for (std::size_t s = 0; s < chart.series.size() && s < chart.values[c].size(); ++s) {
            const double v = chart.values[c][s];
            if (v <= 0) continue;
            svg << "<rect x='" << Num(x) << "' y='" << Num(y(sum + v)) << "' width='" << Num(bar)
                << "' height='" << Num(y(sum) - y(sum + v)) << "' fill='"
                << HtmlEscape(Fill(chart, s)) << "' class='bar'><title>" << label << ", "
                << HtmlEscape(chart.series[s]) << ": " << HtmlEscape(Figure(chart, v))
                << "</title></rect>";
            sum += v;
        }
        if (slot >= 26 && sum > 0) {
            svg << "<text x='" << Num(x + bar / 2) << "' y='" << Num(y(sum) - 4)
                << "' text-anchor='middle' class='value'>" << HtmlEscape(Figure(chart, sum))
                << "</text>";
        }
        if (c % every == 0) {
            const double lx = x + bar / 2, ly = height - bottom + 12;
            svg << "<text x='" << Num(lx) << "' y='" << Num(ly) << "' transform='rotate(-40 "
                << Num(lx) << ' ' << Num(ly) << ")' text-anchor='end' class='axis'>"
                << HtmlEscape(Shortened(chart.labels[c], 12)) << "</text>";
        }
    }
    svg << "<line x1='" << Num(left) << "' x2='" << Num(kWidth - right) << "' y1='" << Num(y(0))
        << "' y2='" << Num(y(0)) << "' class='baseline'/></svg>";
    return svg.str();
}

std::string HorizontalBarsSvg(const BarChart& chart) {
    const double left = 8, right = 110, labelHeight = 16, barHeight = 14, gap = 10;
    const double rowHeight =
        labelHeight +
        barHeight * static_cast<double>(std::max<std::size_t>(1, chart.series.size())) + gap;
    double legend = 0;
    std::ostringstream body;
    // The legend's height is known only once it is drawn: the rows are drawn after it.
    std::ostringstream head;
    const double height = 30 + rowHeight * static_cast<double>(chart.labels.size()) + 8;
    Begin(head, chart, height, legend);
    const double plotWidth = kWidth - left - right;
    const double end = AxisEnd(chart, false);
    double top = legend + 6;
    for (std::size_t c = 0; c < chart.labels.size(); ++c) {
        const std::string label = HtmlEscape(chart.labels[c]);
        body << "<text x='" << Num(left) << "' y='" << Num(top + 12) << "' class='label'>"
             << HtmlEscape(Shortened(chart.labels[c], 100)) << "</text>";
        double y = top + labelHeight;
        for (std::size_t s = 0; s < chart.series.size() && s < chart.values[c].size(); ++s) {
            const double v = chart.values[c][s];
            const double w = std::max(v > 0 ? 1.0 : 0.0, plotWidth * v / end);
            body << "<rect x='" << Num(left) << "' y='" << Num(y) << "' width='" << Num(w)
                 << "' height='" << Num(barHeight - 2) << "' fill='" << HtmlEscape(Fill(chart, s))
                 << "' class='bar'><title>" << label << ", " << HtmlEscape(chart.series[s]) << ": "
                 << HtmlEscape(Figure(chart, v)) << "</title></rect><text x='" << Num(left + w + 5)
                 << "' y='" << Num(y + barHeight - 4) << "' class='value'>"
                 << HtmlEscape(Figure(chart, v))
                 << (chart.series.size() > 1 ? " " + HtmlEscape(chart.series[s]) : std::string())
                 << "</text>";
            y += barHeight;
        }
        top += rowHeight;
    }
    return head.str() + body.str() + "</svg>";
}
