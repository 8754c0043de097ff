#pragma once
// The report of a sweep: per variant the table of goal, save and miss rates with
// their intervals and the goal rate's difference from the game's own tables; the
// same as CSV with a variant column; the chart of goal rate by keeper level, one
// panel per shooting level and one line per variant.
#include "tools/sim/Executor.h"
#include "tools/sim/Report.h"
#include "tools/sim/Sweep.h"
#include <string>
#include <vector>

namespace sim {

/// The difference a - b of two rates with its 95 % interval (Newcombe's, from the two
/// Wilson intervals); all zero when either has no kicks.
Interval Difference(const Tally& a, const Tally& b);

/// Variant `v`'s tally of one keeper and shooting level; wall 0 off, 1 on, -1 both.
Tally VariantTally(const BatchResult& r, size_t v, int keeper, int shooting, int wall);

std::string FormatSweepTable(const std::vector<Variant>& variants, const BatchResult& r);
std::string FormatSweepCsv(const std::vector<Variant>& variants, const BatchResult& r);
std::string FormatSweepSvg(const std::vector<Variant>& variants, const BatchResult& r);

} // namespace sim
