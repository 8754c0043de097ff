#pragma once
// Fitting the keeper table to a target curve: a goal rate per keeper level at one
// shooting level.  Each computer level is searched on its own by bisection along a
// single difficulty value d that runs through the game's own table: d = 0..12 are
// the table's rows 0..12 (in between, every value is interpolated), d = -1 is the
// easiest keeper (no side steps, no slide; the dive window stays at level 0's, the
// shortest in the table) and d = 13 the hardest the limits allow; every value grows
// with d.  The level's own row and both ends are played first.  When one of them
// holds the target in its 95 % interval it is taken (the level's own row first: the
// table need not change); otherwise two of them that let in more and fewer goals than
// the target bracket it, and each step plays the middle of the bracket and keeps the
// half that still brackets it (sound even where the rate does not fall evenly with
// d), until the interval holds the target.  Without a bracket the level cannot reach
// the target on this path and the report says why.  Every step plays the level's
// kicks with the same seeds (common random numbers).  The proposal is then played
// again with other seeds, beside the game's tables, and those figures are the ones
// reported.  Nothing is written into the game.
#include "tools/sim/Executor.h"
#include "tools/sim/Report.h"
#include <string>
#include <vector>

namespace sim {

struct FitTarget {
    int shooting = 0;
    Walls walls = Walls::Both;
    int64_t kicks = 2000;              ///< per level and step
    int rounds = 12;                   ///< bisection steps at most
    std::vector<int> levels;           ///< computer keeper levels (0-12) with a target
    std::vector<double> rates;         ///< their target goal rates (0..1)
    KeeperRow hardest{4.0f, 5.0f, 3.5f, 1.0f};  ///< d = 13
    KeeperRow easiest{1.2f, 0.0f, 0.0f, 0.3f};  ///< d = -1: no steps, no slide, level 0's dive window
};

/// Reads the target (JSON):
///   {"shooting": 0, "wall": "both", "kicks": 2000, "rounds": 12,
///    "target": {"from": 0.85, "to": 0.35}          (levels 0 to 12, falling evenly)
///    or "target": [0.85, 0.81, ...]                  (levels 0, 1, ... in order)
///    or "target": {"0": 0.85, "5": 0.6, ...},
///    "limits": {"moveSpeed": 5, "flyDistance": 3.5, "delayFactor": 1}}
/// False with `error` naming the entry.
bool ParseFitTarget(const std::string& text, const std::string& file, FitTarget& out, std::string& error);
bool LoadFitTarget(const std::string& file, FitTarget& out, std::string& error);

/// The keeper row at difficulty d along the path above.
KeeperRow RowAtDifficulty(const FitTarget& t, double d);

struct FitLevel {
    int level = 0;
    double target = 0;
    double difficulty = 0;      ///< d of the proposal
    KeeperRow row;              ///< the proposal
    bool reached = false;       ///< the search's interval held the target
    bool confirmed = false;     ///< and so did the check with other seeds
    std::string reason;         ///< why not, when not
    Tally search;               ///< the kicks of the accepted step
    Tally achieved;             ///< the check with other seeds
    Tally game;                 ///< the game's own row in the same check
    std::vector<std::pair<double, Tally>> steps;  ///< every d tried, with its kicks
};

struct FitResult {
    std::vector<FitLevel> levels;
    Tables proposal;            ///< the game's tables with the proposed keeper rows
    std::vector<int64_t> rounds;  ///< kicks per round (search steps, then the check)
    int64_t kicks = 0;
    double cpuSeconds = 0, wallSeconds = 0;
};

FitResult RunFit(const FitTarget& target, uint64_t seed, Executor& exec, Checkpoint* checkpoint,
                 const std::function<void(int64_t, int64_t)>& progress);

std::string FormatFitReport(const FitTarget& target, const FitResult& r);
std::string FormatFitCsv(const FitTarget& target, const FitResult& r);
std::string FormatFitSvg(const FitTarget& target, const FitResult& r);
std::string FormatFitJson(const FitTarget& target, const FitResult& r);

} // namespace sim
