/*
 * Draws rates as lines, interval bars and dots and returns the whole SVG document as one string.
 * ChartSvg first goes through all panels for the longest list of series and the highest value,
 * because the page height and the shared vertical scale must be known before anything is placed.
 * Each panel then gets its own left edge and two mappings from level and rate to page units, which
 * its grid and points go through. Colours follow a series' position in its panel, so a series must
 * stand at the same position in every panel to match the legend. Nothing is kept between calls.
 */
#include "tools/sim/Chart.h"
#include "tools/sim/Tables.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

const char* kColours[] = {"#444444", "#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                          "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

} // namespace

// Goes through the input once, so the & of an entity it has just written is not escaped again.
// Single quotes pass unchanged, so an attribute holding such text needs double quotes.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string ChartSvg(const std::string& title, const std::vector<ChartPanel>& panels, const ChartAxes& axes) {
    // Counts at least one panel, so that a chart without any still gets a page of normal width.
    const size_t np = std::max<size_t>(1, panels.size());
    size_t nseries = 0;
    for (const ChartPanel& p : panels) nseries = std::max(nseries, p.series.size());
    const double pw = np == 1 ? 620 : 360, ph = 380, gap = 40, left = 80, top = 80, legendRow = 22;
    // One panel gives 80 + 620 + 40 = 740 units; two give 80 + 720 + 40 + 40 = 880.
    const double W = left + double(np) * pw + double(np - 1) * gap + 40;
    const double legendTop = top + ph + 70;
    const double H = legendTop + legendRow * double(nseries) + 20;
    // Starting at 0.1 keeps yMax above zero, which Y divides by, even when all rates are 0.
    double maxHigh = 0.1;
    for (const ChartPanel& p : panels)
        for (const ChartSeries& se : p.series)
            for (const ChartPoint& pt : se.points) maxHigh = std::max(maxHigh, pt.bar ? pt.high : pt.rate);
    // Rounds up to a whole tenth, at most 1: a highest value of 0.34 gives 0.4. The small
    // subtraction keeps a value a hair above a tenth through rounding from adding an empty step.
    const double yMax = std::min(1.0, std::ceil(maxHigh * 10 - 1e-9) / 10);

    std::string s;
    s += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
                     "font-family=\"sans-serif\" font-size=\"14\">\n", W, H);
    s += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"white\"/>\n", W, H);
    s += fmt::format("<text x=\"{:.1f}\" y=\"32\" font-size=\"20\" text-anchor=\"middle\">{}</text>\n", W / 2,
                     XmlEscape(title));
    for (size_t pi = 0; pi < panels.size(); ++pi) {
        const ChartPanel& p = panels[pi];
        const double x0 = left + double(pi) * (pw + gap);
        // Level 0 lies on the left edge and level xCount - 1 on the right; with 14 levels in 620
        // units a step is about 47.7. The max avoids dividing by zero when there is a single
        // level.
        auto X = [&](double k) { return x0 + pw * k / double(std::max(1, axes.xCount - 1)); };
        // SVG counts y downwards, so the rate is turned over: with yMax 0.4 a rate of 0.1 lies at
        // 80 + 380 * 0.75 = 365. Rates outside the scale are held at its edge.
        auto Y = [&](double rate) { return top + ph * (1 - std::clamp(rate, 0.0, yMax) / yMax); };
        s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" font-weight=\"bold\">{}</text>\n",
                         x0 + pw / 2, top - 12, XmlEscape(p.title));
        // Rounded rather than cut, as yMax * 10 may fall just below a whole number and the top
        // line would be missing.
        for (int i = 0; i <= int(std::lround(yMax * 10)); ++i) {
            const double y = Y(i / 10.0);
            s += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", x0, y,
                             x0 + pw, y);
            // All panels share one scale, so the percentages stand only beside the first.
            if (pi == 0)
                s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\">{}%</text>\n", x0 - 8, y + 5,
                                 i * 10);
        }
        for (int k = 0; k < axes.xCount; ++k)
            s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", X(k), top + ph + 22,
                             k);
        s += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" "
                         "stroke=\"#333\"/>\n", x0, top, pw, ph);
        s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", x0 + pw / 2,
                         top + ph + 46, XmlEscape(axes.x));
        for (size_t si = 0; si < p.series.size(); ++si) {
            const ChartSeries& se = p.series[si];
            const char* colour = kColours[si % (sizeof kColours / sizeof *kColours)];
            // Collected apart so that they can be written as three groups; later SVG elements
            // cover earlier ones, which puts the dots over the lines and the lines over the bars.
            std::string bars, segments, dots;
            // Points a little apart per series, so that bars of the same level do not hide each other.
            const double shift = (double(si) - double(p.series.size() - 1) / 2) * 3.0;
            // A negative px means there is no point before this one, so the first draws no line.
            // Points are joined in the order given, so the caller has to supply them by rising
            // level.
            double px = -1, py = -1;
            for (const ChartPoint& pt : se.points) {
                // The shift moves x alone: three series lie at -3, 0 and 3 units from the true
                // level.
                const double x = X(pt.level) + shift, y = Y(pt.rate);
                if (pt.bar)
                    bars += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>\n", x,
                                        Y(pt.low), Y(pt.high));
                if (px >= 0)
                    segments += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>\n", px, py,
                                            x, y);
                dots += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\"/>\n", x, y);
                px = x;
                py = y;
            }
            s += fmt::format("<g stroke=\"{}\" stroke-opacity=\"0.45\" stroke-width=\"2\">\n{}</g>\n", colour, bars);
            s += fmt::format("<g stroke=\"{}\" stroke-width=\"2.5\"{}>\n{}</g>\n", colour,
                             se.dashed ? " stroke-dasharray=\"6 4\"" : "", segments);
            s += fmt::format("<g fill=\"{}\" stroke=\"none\">\n{}</g>\n", colour, dots);
        }
    }
    s += fmt::format("<text x=\"24\" y=\"{0:.1f}\" text-anchor=\"middle\" transform=\"rotate(-90 24 {0:.1f})\">"
                     "{1}</text>\n", top + ph / 2, XmlEscape(axes.y));
    // Legend: the series of the first panel (every panel has the same ones).
    if (!panels.empty())
        for (size_t si = 0; si < panels[0].series.size(); ++si) {
            // Rows start at 80 + 380 + 70 = 530 and follow every 22 units, in the space that H set
            // aside for the longest list of series.
            const double y = legendTop + legendRow * double(si);
            const char* colour = kColours[si % (sizeof kColours / sizeof *kColours)];
            s += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" "
                             "stroke-width=\"3\"{}/>\n", left, y - 5, left + 28, y - 5, colour,
                             panels[0].series[si].dashed ? " stroke-dasharray=\"6 4\"" : "");
            s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>\n", left + 36, y,
                             XmlEscape(panels[0].series[si].name));
        }
    s += "</svg>\n";
    return s;
}

} // namespace sim
