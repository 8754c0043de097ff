#pragma once
// A chart of rates by keeper level as SVG: one or more panels side by side, each
// with lines (a point per keeper level) and, where given, each point's interval
// as a bar.
#include <string>
#include <vector>

namespace sim {

struct ChartPoint {
    int level = 0;
    double rate = 0, low = 0, high = 0;
    bool bar = true;  ///< draw the interval
};
struct ChartSeries {
    std::string name;
    std::vector<ChartPoint> points;
    bool dashed = false;
};
struct ChartPanel {
    std::string title;
    std::vector<ChartSeries> series;
};

/// What the axes show: `xCount` whole steps 0, 1, ... named `x`, and the rate named `y`.
struct ChartAxes {
    std::string x = "keeper level";
    int xCount = 14;
    std::string y = "goal rate (95 % interval)";
};

/// The chart as a complete SVG document; the vertical axis is a rate in % and runs in
/// whole tens of percent up to what the highest bar needs.
std::string ChartSvg(const std::string& title, const std::vector<ChartPanel>& panels, const ChartAxes& axes = {});

/// Escapes text for SVG.
std::string XmlEscape(const std::string& s);

} // namespace sim
