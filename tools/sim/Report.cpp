/*
 * Turns the counts of a finished run into text: a fixed-width table, a CSV, an SVG chart and a
 * one-line speed summary, plus a helper that puts a text on disk. The table, CSV and chart take
 * their counts from TallyOf and their rates from Wilson, so they agree with each other. Rates
 * travel as fractions from 0 to 1 and are scaled to percent or pixels when printed. The formatters
 * keep no state and can be called in any order.
 */
#include "tools/sim/Report.h"
#include "engine/files/OutputPath.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

// Wilson's score interval, which keeps a sensible width even at 0 or n hits, where the simple
// normal interval shrinks to nothing. 50 hits of 100 give 0.5 with about 0.404 to 0.596. Without
// kicks the default Interval comes back, which avoids dividing by zero.
Interval Wilson(int64_t hits, int64_t n) {
    if (n <= 0) return {};
    constexpr double z = 1.96;
    const double nn = double(n);
    const double p = double(hits) / nn;
    const double z2 = z * z;
    const double den = 1 + z2 / nn;
    // The centre is pulled from p towards one half, more strongly for small n. For 0 hits of 10
    // both centre and half are about 0.139, so the interval runs from 0 to about 0.278.
    const double centre = (p + z2 / (2 * nn)) / den;
    const double half = z * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / den;
    // The rate returned is the plain p, not the shifted centre. The clamps catch rounding at the
    // ends, where centre and half nearly cancel.
    return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// wall picks one setting (0 without, 1 with), and a negative value adds both together. at() throws
// if the levels lead to an index outside the cells.
Tally TallyOf(const RunResult& r, int keeper, int shooting, int wall) {
    Tally t;
    for (int w = 0; w < 2; ++w)
        if (wall < 0 || wall == w) t += r.cells.at(size_t(CellIndex({keeper, shooting, w == 1})));
    return t;
}

namespace {

// 19 characters wide for rates up to 100.0, matching the {:<19} columns of the table header;
// change both together.
std::string Pct(const Interval& i) {
    return fmt::format("{:5.1f} [{:5.1f}-{:5.1f}]", 100 * i.rate, 100 * i.low, 100 * i.high);
}

// Shared by the curves and the legend. If kShootingLevels grew past four, the extra entries would
// be null pointers, so add a colour with each level.
const char* kColours[kShootingLevels] = {"#1f77b4", "#2ca02c", "#ff7f0e", "#d62728"};

} // namespace

std::string FormatTable(const RunResult& r) {
    std::string s;
    s += "Goal, save and miss rates in %, with 95 % intervals (Wilson); both wall settings together.\n";
    s += fmt::format("{:>6} {:>5} {:>6}  {:<19}  {:<19}  {:<19}  {:>7} {:>7}\n", "keeper", "shoot", "kicks",
                     "goals", "saves", "misses", "no wall", "wall");
    for (int k = 0; k < kKeeperLevels; ++k) {
        for (int sl = 0; sl < kShootingLevels; ++sl) {
            const Tally t = TallyOf(r, k, sl, -1);
            // The two wall settings are tallied apart for the last two columns, which give the
            // goal rate alone, without an interval.
            const Tally off = TallyOf(r, k, sl, 0), on = TallyOf(r, k, sl, 1);
            s += fmt::format("{:>6} {:>5} {:>6}  {}  {}  {}  {:>7.1f} {:>7.1f}\n", k, sl, t.kicks,
                             Pct(Wilson(t.goals, t.kicks)), Pct(Wilson(t.saves, t.kicks)),
                             Pct(Wilson(t.misses, t.kicks)), 100 * Wilson(off.goals, off.kicks).rate,
                             100 * Wilson(on.goals, on.kicks).rate);
        }
    }
    int64_t undecided = 0;
    for (const Tally& t : r.cells) undecided += t.undecided;
    if (undecided > 0)
        s += fmt::format("{} kicks ran out of time undecided and are counted as misses.\n", undecided);
    return s;
}

std::string FormatCsv(const RunResult& r) {
    std::string s = "keeper_level,shooting_level,wall,kicks,goals,saves,misses,"
                    "goal_rate,goal_low,goal_high,save_rate,save_low,save_high,miss_rate,miss_low,miss_high,undecided\n";
    // Indexed by the wall value, with -1 mapped to slot 2 for "all".
    const char* walls[] = {"off", "on", "all"};
    for (int k = 0; k < kKeeperLevels; ++k)
        for (int sl = 0; sl < kShootingLevels; ++sl)
            for (int w : {0, 1, -1}) {
                // The "all" row repeats the kicks of the "off" and "on" rows before it, so summing
                // the whole kicks column counts each kick twice.
                const Tally t = TallyOf(r, k, sl, w);
                const Interval g = Wilson(t.goals, t.kicks), sv = Wilson(t.saves, t.kicks),
                               m = Wilson(t.misses, t.kicks);
                // Rates are fractions with four decimals here, not percent as in the table.
                s += fmt::format("{},{},{},{},{},{},{},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{}\n",
                                 k, sl, walls[w < 0 ? 2 : w], t.kicks, t.goals, t.saves, t.misses, g.rate, g.low,
                                 g.high, sv.rate, sv.low, sv.high, m.rate, m.low, m.high, t.undecided);
            }
    return s;
}

std::string FormatSvg(const RunResult& r) {
    // The margins leave a plot of 650 by 460; the wide right one holds the legend.
    constexpr double W = 960, H = 600, left = 90, right = 220, top = 60, bottom = 80;
    const double pw = W - left - right, ph = H - top - bottom;
    // The vertical scale: whole tens of percent, enough for every interval.
    double maxHigh = 0.1;
    for (int k = 0; k < kKeeperLevels; ++k)
        for (int sl = 0; sl < kShootingLevels; ++sl) {
            const Tally t = TallyOf(r, k, sl, -1);
            maxHigh = std::max(maxHigh, Wilson(t.goals, t.kicks).high);
        }
    // Rounds up to the next tenth: 0.34 gives 0.4. The 1e-9 keeps a value a hair above 0.3 through
    // rounding from jumping to 0.4, and the 0.1 that maxHigh starts from keeps yMax above zero for
    // the division in Y.
    const double yMax = std::min(1.0, std::ceil(maxHigh * 10 - 1e-9) / 10);
    // The first level sits on the left edge and the last on the right, so this needs at least two
    // keeper levels.
    auto X = [&](int k) { return left + pw * double(k) / double(kKeeperLevels - 1); };
    // SVG's y grows downwards, hence the 1 minus: rate 0 falls at 520 and yMax at 60.
    auto Y = [&](double rate) { return top + ph * (1 - rate / yMax); };

    std::string s;
    s += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
                     "font-family=\"sans-serif\" font-size=\"14\">\n", W, H);
    s += fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"white\"/>\n", W, H);
    s += fmt::format("<text x=\"{}\" y=\"32\" font-size=\"20\" text-anchor=\"middle\">Goal rate of computer kicks "
                     "by keeper level ({} kicks)</text>\n", left + pw / 2, r.kicks());
    // Grid and vertical axis, every 10 %.
    for (int i = 0; i <= int(std::lround(yMax * 10)); ++i) {
        // Computed from i each time so that no rounding error builds up; lround likewise keeps the
        // top line from being lost.
        const double v = i / 10.0, y = Y(v);
        s += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", left, y,
                         left + pw, y);
        s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\">{}%</text>\n", left - 8, y + 5, i * 10);
    }
    // Horizontal axis: the keeper levels.
    for (int k = 0; k < kKeeperLevels; ++k) {
        s += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"#333\"/>\n", X(k),
                         top + ph, top + ph + 6);
        s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", X(k), top + ph + 24, k);
    }
    s += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#333\"/>\n", left, top,
                     pw, ph);
    s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">keeper level</text>\n", left + pw / 2,
                     H - 24);
    // Rotates about the text's own anchor point, so the label turns in place.
    s += fmt::format("<text x=\"24\" y=\"{0:.1f}\" text-anchor=\"middle\" transform=\"rotate(-90 24 {0:.1f})\">"
                     "goal rate (95 % interval)</text>\n", top + ph / 2);
    // One line per shooting level (as segments, which every renderer draws alike), with
    // each point's interval as a bar.
    for (int sl = 0; sl < kShootingLevels; ++sl) {
        // Collected apart so that each kind sits in one group with its own stroke. SVG paints in
        // document order, which puts the dots over the lines and the lines over the bars.
        std::string bars, segments, dots;
        // -1 means no point yet; X gives at least 90, so it cannot be mistaken for a real
        // position.
        double px = -1, py = -1;
        for (int k = 0; k < kKeeperLevels; ++k) {
            const Tally t = TallyOf(r, k, sl, -1);
            // A level without kicks gets no point, and px stays as it was: if level 4 is empty,
            // one segment joins 3 to 5.
            if (t.kicks == 0) continue;
            const Interval g = Wilson(t.goals, t.kicks);
            const double x = X(k), y = Y(g.rate);
            // The bar's top stays inside the plot because yMax was taken from these same upper
            // bounds.
            bars += fmt::format("<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>\n", x, Y(g.low),
                                Y(g.high));
            if (px >= 0)
                segments += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>\n", px, py, x, y);
            dots += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3.5\"/>\n", x, y);
            px = x;
            py = y;
        }
        s += fmt::format("<g stroke=\"{}\" stroke-opacity=\"0.4\" stroke-width=\"2\">\n{}</g>\n", kColours[sl], bars);
        s += fmt::format("<g stroke=\"{}\" stroke-width=\"2.5\">\n{}</g>\n", kColours[sl], segments);
        s += fmt::format("<g fill=\"{}\" stroke=\"none\">\n{}</g>\n", kColours[sl], dots);
    }
    // Legend.
    const double lx = left + pw + 24;
    s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-weight=\"bold\">shooting level</text>\n", lx, top + 10);
    for (int sl = 0; sl < kShootingLevels; ++sl) {
        const ShootingLevel lv = ShootingLevelAt(sl);
        // Rows are 28 apart, and y is the text's baseline; the colour sample is drawn 5 higher to
        // sit level with the middle of the letters.
        const double y = top + 40 + 28 * sl;
        s += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\" "
                         "stroke-width=\"3\"/>\n", lx, y - 5, lx + 28, y - 5, kColours[sl]);
        s += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\">{} (bend {:g}, aim {:g})</text>\n", lx + 36, y, sl,
                         lv.curveLevel, lv.difficulty);
    }
    s += "</svg>\n";
    return s;
}

// Per CPU-second measures the work of one core, per second the whole run: 1000 kicks in 2 s using
// 8 CPU-s give 125 and 500. A time of zero prints 0.0 instead of dividing by it.
std::string FormatSpeed(const RunResult& r) {
    const double kicks = double(r.kicks());
    return fmt::format("{} kicks on {} threads in {:.1f} s ({:.1f} CPU-s): {:.1f} kicks per CPU-second, "
                       "{:.1f} kicks per second\n", r.kicks(), r.threads, r.wallSeconds, r.cpuSeconds,
                       r.cpuSeconds > 0 ? kicks / r.cpuSeconds : 0.0, r.wallSeconds > 0 ? kicks / r.wallSeconds : 0.0);
}

// text must be the complete contents, since it replaces the old file rather than adding to it.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    // Written whole beside the old file and renamed over it: a kill leaves one or the other.
    return eng::ReplaceFile(path, text, error);
}

} // namespace sim
