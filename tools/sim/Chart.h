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

/// The chart as a complete SVG document; the vertical axis is "goal rate" in % and runs
/// in whole tens of percent up to what the highest bar needs.
std::string ChartSvg(const std::string& title, const std::vector<ChartPanel>& panels);

/// Escapes text for SVG.
std::string XmlEscape(const std::string& s);

} // namespace sim
