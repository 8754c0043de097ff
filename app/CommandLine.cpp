/*
 * Turns argv into an Options value in one pass from left to right, then checks the rules that
 * involve more than one flag. Flags that take a value fetch it through one shared lambda, and most
 * refusals are worded by a second one, so the first bad argument ends the parse with a message
 * naming it. Options is filled as the flags are met, so after Error or Help it can hold a mix of
 * new values and defaults. A flag given twice keeps its last value, except --screenshot, which
 * adds one picture each time.
 */
#include "app/CommandLine.h"
#include "engine/prefs/PrefStore.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

// The limits and defaults in this text are typed by hand, and the limits again in the error
// messages of ParseCommandLine. A change to kMaxRunSeconds, kMaxRunFrames, kMinFps or kMaxFps has
// to be carried to both places.
const char* UsageText() {
    return "usage: freekick [--headless] [--seconds S | --frames N] [--fps N] [--seed N] [--screen WxH]\n"
           "                [--prefs PATH] [--input SESSION.jsonl] [--ads CONFIG] [--memory-mb N] [--offline]\n"
           "                [--log FILE] [--screenshot T:FILE]... [--scene NAME] [--tools] [--summary]\n"
           "                [--has-window] [--help]\n"
           "\n"
           "  --headless          no window, no GPU, no sound: fixed frame time, as fast as the CPU allows\n"
           "  --seconds S         stop after S seconds of (real or simulated) time (at most 1000000)\n"
           "  --frames N          stop after N frames (at most 1000000000)\n"
           "  --fps N             frame rate, 5 to 1000: the cap in a window, the fixed frame time headless\n"
           "                      (default 60; a frame never counts more than 0.2 s of game time)\n"
           "  --seed N            seed of the game's random source (default 1)\n"
           "  --screen WxH        portrait screen size (default 540x960); landscape scenes swap it\n"
           "  --prefs PATH        saved-progress file (default $XDG_DATA_HOME/freekick/prefs.sqlite3;\n"
           "                      :memory: keeps nothing)\n"
           "  --input FILE        scripted session (JSON lines)\n"
           "  --ads CONFIG        sandbox ad network configuration (JSON)\n"
           "  --memory-mb N       system memory the game sees, megabytes\n"
           "  --offline           no internet reachability\n"
           "  --log FILE          debug log to FILE instead of standard output\n"
           "  --screenshot T:FILE write a PNG of the frame at time T (windowed; T within the run)\n"
           "  --scene NAME        start at scene NAME (scenes it needs are created first)\n"
           "  --tools             show the testers' tools in the match (F1 shows or hides them)\n"
           "  --summary           at the end, say on standard output what happened: kicks, goals,\n"
           "                      levels won, coins and where the log went\n"
           "  --has-window        exit 0 when a window can be opened here, 1 when not\n"
           "  --help              this text\n";
}

namespace {
// Succeeds only when the whole string is one number of T's type and in its range. "60" passes;
// "60x", " 60", "+60" and an empty string do not. On false, `out` may already have changed: "60x"
// still stores 60.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars stops quietly at the first character it cannot use, so only p == e shows that
    // nothing was left over.
    return ec == std::errc() && p == e;
}

// The error_code overload reports trouble instead of throwing. A path that does not exist gives
// false, so a missing file passes here and is left to the code that opens it.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
} // namespace

// --help returns at once and what follows it is never looked at: "--help --bogus" is Help, while
// "--bogus --help" is Error.
ParseResult ParseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&](std::string& v) -> bool {
            if (i + 1 >= argc) { error = fmt::format("{} needs a value", flag); return false; }
            // "--prefs --headless": the next flag is not this one's value.
            if (std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = fmt::format("{} needs a value, not the flag '{}' (write ./{} for a file of that name)", flag,
                                    argv[i + 1], argv[i + 1]);
                return false;
            }
            // Stepping i here makes the loop skip the value, so it is not read as a flag in the
            // next round. A single dash gets through the test above: "--seconds -5" reaches the
            // range check and is refused there with a clearer message.
            v = argv[++i];
            return true;
        };
        // Returns Error itself, so that a caller can report and leave in one statement.
        auto bad = [&](const std::string& v, const char* what) {
            error = fmt::format("{}: '{}' is not {}", flag, v, what);
            return ParseResult::Error;
        };
        std::string v;
        if (flag == "--headless") o.headless = true;
        else if (flag == "--has-window") o.hasWindowQuery = true;
        else if (flag == "--offline") o.offline = true;
        else if (flag == "--tools") o.tools = true;
        else if (flag == "--summary") o.summary = true;
        else if (flag == "--help" || flag == "-h") { o.help = true; return ParseResult::Help; }
        else if (flag == "--seconds") {
            if (!value(v)) return ParseResult::Error;
            double s;
            // from_chars also reads "inf" and "nan" as doubles, hence the isfinite test besides
            // the range.
            if (!ParseNumber(v, s) || !std::isfinite(s) || !(s > 0) || s > kMaxRunSeconds)
                return bad(v, "a number of seconds above 0 and at most 1000000");
            o.seconds = s;
        } else if (flag == "--frames") {
            if (!value(v)) return ParseResult::Error;
            int64_t n;
            if (!ParseNumber(v, n) || n <= 0 || n > kMaxRunFrames)
                return bad(v, "a number of frames from 1 to 1000000000");
            o.frames = n;
        } else if (flag == "--fps") {
            if (!value(v)) return ParseResult::Error;
            // Parsed straight into o.fps, so a refused rate can stay there after Error. The target
            // is an int: "59.94" stops at the point and is refused. The lower bound matches the
            // longest frame, 1/5 = 0.2 s.
            if (!ParseNumber(v, o.fps) || o.fps < kMinFps || o.fps > kMaxFps)
                return bad(v, "a frame rate from 5 to 1000 (a frame never counts more than 0.2 s of game time)");
        } else if (flag == "--seed") {
            if (!value(v)) return ParseResult::Error;
            // The seed is unsigned, and from_chars takes no minus sign for such a type, so "-1" is
            // refused and not wrapped to a huge seed.
            if (!ParseNumber(v, o.seed)) return bad(v, "a non-negative integer");
        } else if (flag == "--screen") {
            if (!value(v)) return ParseResult::Error;
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // The split is at the first 'x', and both halves must be whole numbers: "540x" leaves
            // an empty second half and "540x960x2" leaves "960x2", and both fail. The npos test
            // has to come first, as the substr calls rely on x. A size of 960x540 is accepted and
            // stored as 540 by 960.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384)
                return bad(v, "a size WxH (16 to 16384 pixels each)");
            // The size is kept as portrait; landscape scenes swap it.
            o.screenWidth = std::min(w, h);
            o.screenHeight = std::max(w, h);
        } else if (flag == "--prefs") {
            if (!value(o.prefsPath)) return ParseResult::Error;
            std::string why;
            // An empty prefsPath means the default location further on, so an empty value given by
            // hand is refused here and not quietly taken as the default.
            if (o.prefsPath.empty()) return bad(o.prefsPath, "a path");
            if (!eng::PrefStore::UsablePath(o.prefsPath, why)) {
                error = fmt::format("--prefs: {}", why);
                return ParseResult::Error;
            }
        } else if (flag == "--input") {
            if (!value(o.inputPath)) return ParseResult::Error;
            if (o.inputPath.empty()) return bad(o.inputPath, "a session file");
            if (IsFolder(o.inputPath)) return bad(o.inputPath, "a session file: it is a folder");
        } else if (flag == "--ads") {
            if (!value(o.adsPath)) return ParseResult::Error;
            if (o.adsPath.empty()) return bad(o.adsPath, "an ads configuration file");
            if (IsFolder(o.adsPath)) return bad(o.adsPath, "an ads configuration file: it is a folder");
        } else if (flag == "--memory-mb") {
            if (!value(v)) return ParseResult::Error;
            // Zero is refused because memoryMB == 0 stands for the machine's own memory.
            if (!ParseNumber(v, o.memoryMB) || o.memoryMB <= 0) return bad(v, "a positive number of megabytes");
        } else if (flag == "--log") {
            if (!value(o.logPath)) return ParseResult::Error;
            if (o.logPath.empty()) return bad(o.logPath, "a log file");
        } else if (flag == "--scene") {
            if (!value(o.scene)) return ParseResult::Error;
            if (o.scene.empty()) return bad(o.scene, "a scene name");
        } else if (flag == "--screenshot") {
            if (!value(v)) return ParseResult::Error;
            const size_t c = v.find(':');
            Screenshot s;
            // Only the first colon separates, so the file name may hold others: "2.5:a:b.png"
            // gives the time 2.5 and the file "a:b.png". "2.5:" is refused, as no name follows.
            if (c == std::string::npos || c + 1 >= v.size() || !ParseNumber(v.substr(0, c), s.time) ||
                !std::isfinite(s.time) || s.time < 0 || s.time > kMaxRunSeconds)
                return bad(v, "T:FILE with a time in seconds from 0 to 1000000");
            s.file = v.substr(c + 1);
            o.screenshots.push_back(s);
        } else {
            error = fmt::format("unknown flag '{}'", flag);
            return ParseResult::Error;
        }
    }
    // Checked after the loop so that the order of the two flags does not matter.
    if (o.seconds && o.frames) {
        error = "--seconds and --frames exclude each other";
        return ParseResult::Error;
    }
    // A picture after the run's end would never be taken.
    const double end = o.seconds ? *o.seconds : o.frames ? double(*o.frames) / o.fps : kMaxRunSeconds;
    // The end is in seconds: 300 frames at 60 fps end at 5 s, so "5:a.png" passes and "5.1:a.png"
    // is refused. This has to wait for the whole command line, since --fps may come after --frames
    // or --screenshot. The 1e-6 keeps a picture at the very end from failing on rounding.
    for (const Screenshot& s : o.screenshots)
        if (s.time > end + 1e-6) {
            error = fmt::format("--screenshot: {} s is after the run's end at {} s", s.time, end);
            return ParseResult::Error;
        }
    // The log must never be written over the saved progress.
    const std::string prefs = o.prefsPath.empty() ? eng::PrefStore::DefaultPath() : o.prefsPath;
    // The default path is filled in first, so a log aimed at the default store is caught even when
    // --prefs was not given.
    if (!o.logPath.empty() && eng::PrefStore::IsStoreFile(prefs, o.logPath)) {
        error = fmt::format("--log: '{}' is the saved-progress file {} (or one of its journal files)", o.logPath, prefs);
        return ParseResult::Error;
    }
    return ParseResult::Ok;
}
