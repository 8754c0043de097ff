/*
 * Works out from a run's tallies how likely a player is to get through each Free Kick level
 * without a miss, and gives the result as a Markdown table or an SVG chart. Both formatters walk
 * the fixed level list and take the win chance from FreeKickWin, which reads the run's cell for
 * the level's keeper, wall and shooting level. The position in the list is the level number shown.
 */
#include "tools/sim/FreeKick.h"
#include "tools/sim/Chart.h"
#include "tools/sim/Report.h"
#include <fmt/format.h>
#include <cmath>

namespace sim {

const std::vector<FreeKickLevel>& FreeKickLevels() {
    static const std::vector<FreeKickLevel> levels = {
        {1, 2, false}, {2, 2, false}, {2, 2, true}, {3, 2, false}, {3, 2, true},
        {2, 2, true},  {2, 3, false}, {3, 3, false}, {3, 2, true}, {2, 3, true},
    };
    return levels;
}

namespace {

// Levels with the same keeper and wall share a cell: levels 2 and 5 get identical figures, and
// level 4 differs from them only in the power taken.
Tally CellTally(const RunResult& r, const FreeKickLevel& level, int shooting) {
    return r.cells.at(size_t(CellIndex({level.keeper, shooting, level.wall})));
}

} // namespace

Interval FreeKickWin(const RunResult& r, const FreeKickLevel& level, int shooting) {
    const Tally t = CellTally(r, level, shooting);
    const Interval p = Wilson(t.goals, t.kicks);
    // Every kick a goal: p to the power of the goals needed (the bounds follow, as the
    // power rises with p).
    const double n = double(level.goals);
    // Treats the kicks as independent, all at one rate. With 3 goals needed, a rate of 0.8 with
    // bounds 0.7 and 0.9 becomes 0.512 with bounds 0.343 and 0.729.
    return {std::pow(p.rate, n), std::pow(p.low, n), std::pow(p.high, n)};
}

std::string FormatFreeKickTable(const RunResult& r, const std::vector<int>& shootings, const std::string& names) {
    std::string s = "| level | goals | keeper | wall |";
    std::string rule = "|---|---|---|---|";
    // Header and rule grow together, two columns per shooting level, since a Markdown table needs
    // as many rule cells as header cells.
    for (int sh : shootings) {
        s += fmt::format(" goal per kick, shooting {} | win in its kicks, shooting {} |", sh, sh);
        rule += "---|---|";
    }
    s += "\n" + rule + "\n";
    const std::vector<FreeKickLevel>& levels = FreeKickLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const FreeKickLevel& L = levels[i];
        s += fmt::format("| {} | {} | {} | {} |", i, L.goals, L.keeper, L.wall ? "on" : "off");
        for (int sh : shootings) {
            const Tally t = CellTally(r, L, sh);
            const Interval p = Wilson(t.goals, t.kicks), w = FreeKickWin(r, L, sh);
            s += fmt::format(" {:.1f} % [{:.1f}-{:.1f}] of {} | {:.1f} % [{:.1f}-{:.1f}] |", 100 * p.rate, 100 * p.low,
                             100 * p.high, t.kicks, 100 * w.rate, 100 * w.low, 100 * w.high);
        }
        s += "\n";
    }
    // The blank line ends the table; without it the names would be read as one more row.
    if (!names.empty()) s += "\n" + names + "\n";
    return s;
}

std::string FormatFreeKickSvg(const RunResult& r, const std::vector<int>& shootings, const std::vector<std::string>& names) {
    ChartPanel p;
    p.title = "every kick of the level's run a goal";
    for (size_t k = 0; k < shootings.size(); ++k) {
        // `names` may be shorter than `shootings`; a line without a name falls back to its
        // shooting level.
        ChartSeries se{k < names.size() ? names[k] : fmt::format("shooting level {}", shootings[k]), {}, false};
        const std::vector<FreeKickLevel>& levels = FreeKickLevels();
        for (size_t i = 0; i < levels.size(); ++i) {
            const Interval w = FreeKickWin(r, levels[i], shootings[k]);
            se.points.push_back({int(i), w.rate, w.low, w.high, true});
        }
        p.series.push_back(se);
    }
    ChartAxes axes;
    // The wall numbers repeat the flags in FreeKickLevels by hand, so a change to that list must
    // be made here too.
    axes.x = "Free Kick level (a wall on 2, 4, 5, 8 and 9)";
    axes.xCount = int(FreeKickLevels().size());
    axes.y = "chance of a win in the level's kicks (95 % interval)";
    return ChartSvg("Free Kick levels: a win in as many kicks as goals needed", {p}, axes);
}

} // namespace sim
