#pragma once
// The simulator's command line.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Options {
    int64_t kicks = 20000;
    uint64_t seed = 1;
    int threads = 0;            ///< 0: every core
    std::string csvPath = "freekick-sim.csv";
    std::string svgPath = "freekick-sim.svg";
    bool bench = false;         ///< print the speed figures instead of the table
    bool kicksGiven = false;
    bool progress = true;       ///< a progress bar when standard error is a terminal
    bool help = false;
    std::string sweepPath;       ///< --sweep: variants of the tuning tables
    std::string fitPath;         ///< --fit: a target goal rate per keeper level
    std::string jsonPath = "freekick-fit.json";  ///< the fit's proposed table
    std::string checkpointPath;  ///< where finished items go (default freekick-sim.checkpoint)
    std::string resumePath;      ///< a checkpoint to continue from
    bool threadsGiven = false;
    bool longRun = false;        ///< --long-run: play a run beyond kMaxKicksUnasked
    bool playerShooter = false;  ///< --shooter player: kicks like a person's instead of the computer's
    std::string freeKickPath;    ///< --freekick: the Free Kick levels' win table (Markdown) and chart
};

/// The most kicks a run plays without --long-run (about four hours on fifteen cores).
inline constexpr int64_t kMaxKicksUnasked = 100'000'000;
/// Kicks per CPU-second that the run-time estimate assumes (a thread among many, as measured).
inline constexpr double kEstimatedKicksPerCpuSecond = 440;

/// Parses the arguments after the program name.  False with `error` naming the flag
/// that is unknown, lacks its value or has a bad one.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

/// The usage text.
const char* Usage();

} // namespace sim
