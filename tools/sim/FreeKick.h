#pragma once
// The Free Kick mode's ten levels as a person meets them: each level asks for a number
// of goals against a keeper level, with or without the wall.  From a run's goal rate
// in the cells those levels use, the chance of winning the level in its kicks (every
// kick of the run of that length a goal), per shooting level, with 95 % intervals.
#include "tools/sim/Report.h"
#include "tools/sim/Simulator.h"
#include <string>
#include <vector>

namespace sim {

/// One Free Kick level: goals needed, the keeper level that holds in it, the wall.
struct FreeKickLevel {
    int goals = 1;
    int keeper = 2;
    bool wall = false;
};
/// The ten levels of the mode.  The keeper level is 2 where the level leaves the scene's
/// own (the keeper panel's start-up level holds after the first frame), 2 for the
/// difficulty value 0.2 and 3 for 0.25 and 0.3.
const std::vector<FreeKickLevel>& FreeKickLevels();

/// The chance of a win in the level's kicks at `shooting` (rate, low, high).
Interval FreeKickWin(const RunResult& r, const FreeKickLevel& level, int shooting);

/// A Markdown table: per level its goals, keeper and wall, the goal rate per kick and the
/// chance of a win in its kicks, for each of `shootings`.
std::string FormatFreeKickTable(const RunResult& r, const std::vector<int>& shootings, const std::string& names);
/// The same as a chart: the chance of a win by level, one line per shooting level.
std::string FormatFreeKickSvg(const RunResult& r, const std::vector<int>& shootings, const std::vector<std::string>& names);

} // namespace sim
