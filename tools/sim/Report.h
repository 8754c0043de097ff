#pragma once
// The simulator's report: the table on standard output, the same figures as CSV,
// and an SVG chart of the goal rate by keeper level, one line per shooting level.
#include "tools/sim/Simulator.h"
#include <cstdint>
#include <string>

namespace sim {

/// A rate with its 95 % Wilson score interval.
struct Interval {
    double rate = 0, low = 0, high = 0;
};
/// The Wilson interval of `hits` out of `n` (z = 1.96); all zero when n is 0.
Interval Wilson(int64_t hits, int64_t n);

/// The tally of keeper level k and shooting level s; wall: 0 off, 1 on, -1 both summed.
Tally TallyOf(const RunResult& r, int keeper, int shooting, int wall);

/// The table: one row per keeper level and shooting level (both wall settings), with
/// kicks and the goal, save and miss rates with their intervals, then the goal rate
/// without and with the wall.
std::string FormatTable(const RunResult& r);
/// CSV with a header row: per keeper level, shooting level and wall ("off", "on", "all"),
/// the counts, the three rates with their interval bounds, and the kicks that ran out of
/// time undecided (already counted among the misses).
std::string FormatCsv(const RunResult& r);
/// The chart as a complete SVG document.
std::string FormatSvg(const RunResult& r);
/// The run's speed: kicks, CPU and wall time, kicks per CPU-second and per second.
std::string FormatSpeed(const RunResult& r);

/// Writes `text` to `path`; false with `error` when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& text, std::string& error);

} // namespace sim
