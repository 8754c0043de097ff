#pragma once
// The freekick command line.
#include "engine/files/OutputPath.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Screenshot {
    double time = 0;   ///< seconds of real time since start
    std::string file;  ///< PNG path
};

struct Options {
    bool headless = false;
    bool hasWindowQuery = false;          ///< --has-window: exit 0 when this build has a window
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    int fps = 60;
    uint64_t seed = 1;
    int screenWidth = 540, screenHeight = 960; // portrait
    std::string prefsPath;                // empty: the default location
    std::string inputPath;
    std::string adsPath;
    int64_t memoryMB = 0;                 // 0: the machine's
    bool offline = false;
    bool tools = false;                   ///< --tools: the match shows the testers' tools
    bool summary = false;                 ///< --summary: what happened, in a few lines at the end
    std::string logPath;
    std::vector<Screenshot> screenshots;
    std::string scene;
    bool help = false;
};

/// The furthest a run or a session may reach: a stop beyond these would never come.
constexpr double kMaxRunSeconds = 1e6;           // about eleven and a half days
constexpr int64_t kMaxRunFrames = 1'000'000'000;
/// Below this rate a frame would pass more real time than the game lets a frame take
/// (0.2 s), and a session would fall out of step with the game.
constexpr int kMinFps = 5;
constexpr int kMaxFps = 1000;

/// The largest input files read: a session, an ads configuration.
constexpr size_t kMaxSessionBytes = size_t(64) << 20;
constexpr size_t kMaxAdsBytes = size_t(1) << 20; // as eng::adsdk::kMaxConfigBytes (checked in Game.cpp)

enum class ParseResult { Ok, Help, Error };

/// Parses argv; on Error, `error` names the flag and what is wrong with it.
ParseResult ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
/// The files this run reads or keeps (the saved progress and its journal files, the
/// session, the ads configuration) and the outputs named on the command line (the log,
/// the screenshots): what any output must be checked against.
eng::OutputGuard OutputGuardFor(const Options& o);
/// The usage text printed by --help.
const char* UsageText();
