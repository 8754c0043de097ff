#pragma once
// Fitting the keeper table to a target curve: a goal rate per keeper level (0 to 13)
// at one shooting level.  Each level is searched on its own, on two axes: the table's
// path, a single difficulty value d that runs through the game's own table (d = 0..12
// are its rows 0..12, in between every value is interpolated, d = -1 is the easiest
// keeper: no side steps, no slide, level 0's dive window; d = 13 the hardest the
// limits allow; every value grows with d), and the dive window alone (the delay
// factor, the rest of the level's row as it is).  The level's own row, both ends of
// the path and a spread of dive windows are played first.  A step whose 95 % interval
// holds the target is played again with fresh seeds before it is taken (the level's
// own row first: the table need not change); a fresh sample that misses the target
// joins the search instead.  Otherwise the narrowest pair of neighbouring steps on one
// axis (the path first) that let in more and fewer goals than the target brackets it,
// and each step plays the middle of the bracket (sound even where the rate does not
// fall evenly along the axis).  Without a bracket on either axis the table cannot
// reach the target, and the report says why: the clips (the level's dive speed) or
// the shooter's own misses.  The level's dive speed never changes in a fit.  Every
// search step plays the level's kicks with the same seeds (common random numbers).
// The proposal is then played again with other seeds, beside the game's tables, and
// those figures are the ones reported.  Nothing is written into the game.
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
    Shooter shooter = Shooter::Computer;        ///< who takes the kicks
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

/// Where a step of the search lies: the level's own row, the table's path (x = d) or the
/// dive window alone (x = the delay factor, the rest of the level's row as it is).
enum class FitAxis { Own, Table, DiveWindow };
/// The row a step plays for `level`; the level's dive speed (its clips) always stays.
KeeperRow FitRow(const FitTarget& t, int level, FitAxis axis, double x);

struct FitStep {
    FitAxis axis = FitAxis::Own;
    double x = 0;
    Tally tally;
};

struct FitLevel {
    int level = 0;
    double target = 0;
    FitAxis axis = FitAxis::Own;  ///< where the proposal lies
    double difficulty = 0;      ///< its x on that axis
    KeeperRow row;              ///< the proposal
    bool reached = false;       ///< a step's interval held the target, and again in a fresh sample
    bool confirmed = false;     ///< and so did the check with other seeds
    std::string reason;         ///< why not, when not
    Tally search;               ///< the kicks of the accepted step
    Tally achieved;             ///< the check with other seeds
    Tally game;                 ///< the game's own row in the same check
    std::vector<FitStep> steps;  ///< every step played, fresh samples included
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
