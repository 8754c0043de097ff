/*
 * Turns the tallies of a batch of simulated kicks into a text table, a CSV and an SVG chart. Each
 * output sums result cells with VariantTally for a keeper and shooting level, skips combinations
 * without kicks, and gets rates with intervals from Wilson. The table and the CSV also set the
 * goal rate against variant 0, the game's own tables, through Baseline and Difference. One index
 * serves both the variant list and the results, so the two must share their order, with the game's
 * entry first.
 */
#include "tools/sim/SweepReport.h"
#include "tools/sim/Chart.h"
#include <fmt/format.h>
#include <cmath>

namespace sim {

namespace {

// Scales fractions to percent at a fixed width: rate 0.25 with limits 0.2 and 0.3 gives " 25.0 [
// 20.0- 30.0]", 19 characters, the column width of the table's header. Change both together.
std::string Pct(const Interval& i) {
    return fmt::format("{:5.1f} [{:5.1f}-{:5.1f}]", 100 * i.rate, 100 * i.low, 100 * i.high);
}

// The game's tally over the same wall settings the variant played, so that the two
// compare like with like.
Tally Baseline(const BatchResult& r, size_t v, int keeper, int shooting, int wall) {
    Tally t;
    for (int w = 0; w < 2; ++w) {
        if (wall >= 0 && wall != w) continue;
        // A wall setting the variant never played is left out of the game's side too. If it has
        // 1000 kicks with the wall on and none with it off, only the game's wall-on kicks are
        // added.
        if (VariantTally(r, v, keeper, shooting, w).kicks == 0) continue;
        t += VariantTally(r, 0, keeper, shooting, w);
    }
    return t;
}

} // namespace

Interval Difference(const Tally& a, const Tally& b) {
    // The zero interval also keeps the table from printing a star, which needs both limits on one
    // side of 0.
    if (a.kicks <= 0 || b.kicks <= 0) return {};
    const Interval x = Wilson(a.goals, a.kicks), y = Wilson(b.goals, b.kicks);
    const double d = x.rate - y.rate;
    // The lowest difference pairs a's lower limit with b's upper one, and the highest the reverse.
    // Wilson intervals are lopsided, so the sides cannot be swapped. With a at 0.50 (low 0.44) and
    // b at 0.30 (high 0.38), the lower limit is 0.20 - sqrt(0.06² + 0.08²) = 0.10.
    return {d, d - std::sqrt((x.rate - x.low) * (x.rate - x.low) + (y.high - y.rate) * (y.high - y.rate)),
            d + std::sqrt((x.high - x.rate) * (x.high - x.rate) + (y.rate - y.low) * (y.rate - y.low))};
}

Tally VariantTally(const BatchResult& r, size_t v, int keeper, int shooting, int wall) {
    Tally t;
    for (int w = 0; w < 2; ++w)
        if (wall < 0 || wall == w) t += r.cells.at(v).at(size_t(CellIndex({keeper, shooting, w == 1})));
    return t;
}

std::string FormatSweepTable(const std::vector<Variant>& variants, const BatchResult& r) {
    std::string s;
    s += "Goal, save and miss rates in %, with 95 % intervals (Wilson); \"vs game\": the goal rate's difference\n"
         "from the game's own tables in points, with its 95 % interval (Newcombe); * where it excludes 0.\n";
    for (size_t v = 0; v < variants.size(); ++v) {
        const Variant& var = variants[v];
        s += fmt::format("\n== {} (wall {}, {} kicks)", var.name, WallsName(var.walls), var.kicks);
        if (v == 0) s += ": the game's tables";
        for (size_t i = 0; i < var.set.size(); ++i)
            s += fmt::format("{}{}={:g}", i == 0 ? ": " : ", ", var.set[i].first, var.set[i].second);
        s += "\n";
        s += fmt::format("{:>6} {:>5} {:>6}  {:<19}  {:<19}  {:<19}  {}\n", "keeper", "shoot", "kicks", "goals",
                         "saves", "misses", v == 0 ? "" : "vs game");
        for (int k = 0; k < kKeeperLevels; ++k)
            for (int sl = 0; sl < kShootingLevels; ++sl) {
                const Tally t = VariantTally(r, v, k, sl, -1);
                if (t.kicks == 0) continue;
                std::string vs;
                if (v > 0) {
                    // The star is decided on unrounded limits: a lower limit of 0.0004 prints as
                    // +0.0 and still earns one.
                    const Interval d = Difference(t, Baseline(r, v, k, sl, -1));
                    vs = fmt::format("{:+6.1f} [{:+6.1f} {:+6.1f}]{}", 100 * d.rate, 100 * d.low, 100 * d.high,
                                     d.low > 0 || d.high < 0 ? " *" : "");
                }
                s += fmt::format("{:>6} {:>5} {:>6}  {}  {}  {}  {}\n", k, sl, t.kicks, Pct(Wilson(t.goals, t.kicks)),
                                 Pct(Wilson(t.saves, t.kicks)), Pct(Wilson(t.misses, t.kicks)), vs);
            }
    }
    // Sums over the cells of all variants, so the closing note is one total for the whole table.
    int64_t undecided = 0;
    for (const auto& cells : r.cells)
        for (const Tally& t : cells) undecided += t.undecided;
    if (undecided > 0) s += fmt::format("{} kicks ran out of time undecided and are counted as misses.\n", undecided);
    return s;
}

std::string FormatSweepCsv(const std::vector<Variant>& variants, const BatchResult& r) {
    std::string s = "variant,keeper_level,shooting_level,wall,kicks,goals,saves,misses,"
                    "goal_rate,goal_low,goal_high,save_rate,save_low,save_high,miss_rate,miss_low,miss_high,undecided,"
                    "goal_vs_game,goal_vs_game_low,goal_vs_game_high\n";
    // Indexed by w, with -1 mapped to 2. The "all" row is the sum of the "off" and "on" rows, so
    // adding up the whole kicks column counts each kick twice.
    const char* walls[] = {"off", "on", "all"};
    for (size_t v = 0; v < variants.size(); ++v)
        for (int k = 0; k < kKeeperLevels; ++k)
            for (int sl = 0; sl < kShootingLevels; ++sl)
                for (int w : {0, 1, -1}) {
                    const Tally t = VariantTally(r, v, k, sl, w);
                    if (t.kicks == 0) continue;
                    const Interval g = Wilson(t.goals, t.kicks), sv = Wilson(t.saves, t.kicks),
                                   m = Wilson(t.misses, t.kicks);
                    // Unlike the table, the CSV keeps this for variant 0 as well: a difference of
                    // 0 with an interval around it, so that rows have the same columns. Rates here
                    // stay fractions of 1.
                    const Interval d = Difference(t, Baseline(r, v, k, sl, w));
                    s += fmt::format("{},{},{},{},{},{},{},{},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},"
                                     "{:.4f},{},{:.4f},{:.4f},{:.4f}\n",
                                     variants[v].name, k, sl, walls[w < 0 ? 2 : w], t.kicks, t.goals, t.saves, t.misses,
                                     g.rate, g.low, g.high, sv.rate, sv.low, sv.high, m.rate, m.low, m.high,
                                     t.undecided, d.rate, d.low, d.high);
                }
    return s;
}

std::string FormatSweepSvg(const std::vector<Variant>& variants, const BatchResult& r) {
    std::vector<ChartPanel> panels;
    for (int sl = 0; sl < kShootingLevels; ++sl) {
        ChartPanel p;
        const ShootingLevel lv = ShootingLevelAt(sl);
        p.title = fmt::format("shooting level {} (bend {:g}, aim {:g})", sl, lv.curveLevel, lv.difficulty);
        for (size_t v = 0; v < variants.size(); ++v) {
            ChartSeries se;
            se.name = fmt::format("{} (wall {})", variants[v].name, WallsName(variants[v].walls));
            se.dashed = v == 0;
            for (int k = 0; k < kKeeperLevels; ++k) {
                const Tally t = VariantTally(r, v, k, sl, -1);
                // A level without kicks leaves a gap in the points, but the series is added even
                // when empty, which keeps the variants in the same order in every panel.
                if (t.kicks == 0) continue;
                const Interval g = Wilson(t.goals, t.kicks);
                se.points.push_back({k, g.rate, g.low, g.high, true});
            }
            p.series.push_back(std::move(se));
        }
        panels.push_back(std::move(p));
    }
    // The kicks include the game's own, while the variant count in the title leaves entry 0 out:
    // three entries read as 2 variants. The list must hold at least that entry.
    int64_t kicks = 0;
    for (const auto& cells : r.cells)
        for (const Tally& t : cells) kicks += t.kicks;
    return ChartSvg(fmt::format("Goal rate by keeper level, {} variants and the game's tables ({} kicks)",
                                variants.size() - 1, kicks),
                    panels);
}

} // namespace sim
