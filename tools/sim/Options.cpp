/*
 * Turns the command line into an Options in one pass from left to right. A flag either sets its
 * field at once or pulls the following argument through a small helper, and numbers go through one
 * strict converter. Parsing stops at the first bad argument, leaving the message in the error
 * string and the fields of earlier flags already set. Rules about flags that exclude each other
 * are checked after the pass, so their order on the command line does not matter.
 */
#include "tools/sim/Options.h"
#include <charconv>
#include <limits>

namespace sim {

namespace {

// A whole decimal number in [lo, hi], nothing else around it.
template <class T>
bool Number(const std::string& s, T lo, T hi, T& out) {
    // from_chars accepts no leading space or plus sign, and for an unsigned type no minus, so "-1"
    // as a seed fails instead of wrapping round.
    T v{};
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // p stops at the first character that is not a digit, so "12x" and "1e6" fail on p != end,
    // while a number too big for T fails through ec. out is written on success alone, so a refused
    // value leaves the default in place.
    if (s.empty() || ec != std::errc() || p != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

// The figures here are typed by hand and must follow the code: the defaults repeat those in
// Options, 100000000 repeats kMaxKicksUnasked, 112 is 14 keeper levels x 4 shooting levels x 2
// wall settings, and 1792 is 112 x 16.
const char* Usage() {
    return "usage: freekick-sim [--kicks N] [--seed S] [--threads T] [--csv FILE] [--svg FILE]\n"
           "                    [--sweep FILE | --fit FILE [--json FILE]] [--checkpoint FILE]\n"
           "                    [--resume FILE] [--long-run] [--shooter computer|player]\n"
           "                    [--freekick FILE] [--no-progress] [--bench] [--help]\n"
           "  Plays computer kicks in the headless match against every keeper level (0-13) and\n"
           "  every duel shooting level (0-3), with and without the wall, and prints the goal,\n"
           "  save and miss rates with 95 % intervals.\n"
           "  --kicks N     kicks in all (default 20000), spread evenly over the 112 combinations\n"
           "  --seed S      seed of the run (default 1); the same seed gives the same figures\n"
           "  --threads T   worker threads, one match world each (default: every core)\n"
           "  --csv FILE    the table as CSV (default freekick-sim.csv)\n"
           "  --svg FILE    the goal-rate chart (default freekick-sim.svg)\n"
           "  --sweep FILE  play variants of the tuning tables (JSON, see the README) beside the\n"
           "                game's own; --kicks is then the default per variant\n"
           "  --fit FILE    search a keeper table for a target goal rate per keeper level (JSON)\n"
           "  --json FILE   the fit's proposed table (default freekick-fit.json)\n"
           "  --checkpoint FILE  finished items as they arrive (default freekick-sim.checkpoint)\n"
           "  --resume FILE continue a stopped run from its checkpoint (give the run's own flags)\n"
           "  --long-run    play a run of more than 100000000 kicks (refused without it; the\n"
           "                estimated kicks and time are printed before every run)\n"
           "  --shooter M   who kicks: 'computer' (default, the game's computer shooter) or 'player'\n"
           "                (aims a third inside a post with an aim error per shooting level, bends\n"
           "                towards the side it aims at; see tools/README.md)\n"
           "  --freekick FILE  also write the Free Kick levels' chance of a win in their kicks\n"
           "                (Markdown, and FILE.svg), from the keeper levels and walls they use\n"
           "  --no-progress no progress bar\n"
           "  Under mpirun every rank plays items on its threads (default: its share of the\n"
           "  machine's cores); rank 0 hands them out and writes the outputs.\n"
           "  --bench       play kicks on one thread and on every core (--threads) and print kicks\n"
           "                per CPU-second, kicks per second and their ratio (--kicks: those of\n"
           "                the one-thread run, default 1792, a 16-kick item per combination;\n"
           "                the run on T threads plays T times as many: each thread as\n"
           "                many as the one)\n";
}

// out is not reset first, so flags that are absent keep what the caller passed in. A repeated flag
// simply overwrites its field, and the last one wins.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value so the loop does not read it as a flag. The next argument is
        // taken as it stands, even with leading dashes: "--csv --bench" names a file "--bench".
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + ": missing value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--kicks") {
            if (!value(v)) return false;
            // The upper bound is 2^40, about 1.1 million million kicks. A count above
            // kMaxKicksUnasked still parses; longRun is just recorded further down.
            if (!Number<int64_t>(v, 1, int64_t(1) << 40, out.kicks)) {
                error = "--kicks: not a positive whole number: '" + v + "'";
                return false;
            }
            // Tells an explicit "--kicks 20000" from the untouched default, which has the same
            // value.
            out.kicksGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!Number<uint64_t>(v, 0, std::numeric_limits<uint64_t>::max(), out.seed)) {
                error = "--seed: not a whole number: '" + v + "'";
                return false;
            }
        } else if (a == "--threads") {
            if (!value(v)) return false;
            // 0 is refused although it means every core in Options; leaving the flag out gives
            // that.
            if (!Number<int>(v, 1, 1024, out.threads)) {
                error = "--threads: not a thread count from 1 to 1024: '" + v + "'";
                return false;
            }
            out.threadsGiven = true;
        } else if (a == "--csv" || a == "--svg" || a == "--sweep" || a == "--fit" || a == "--json" ||
                   a == "--checkpoint" || a == "--resume") {
            if (!value(v)) return false;
            // An empty path stands for "flag not given" in the checks after the loop, so an empty
            // name may not be stored. In the chain below, resumePath is the final else: a flag
            // added to the condition above needs its own branch there, or its value lands in
            // resumePath.
            if (v.empty()) {
                error = a + ": empty file name";
                return false;
            }
            (a == "--csv" ? out.csvPath : a == "--svg" ? out.svgPath : a == "--sweep" ? out.sweepPath
             : a == "--fit" ? out.fitPath : a == "--json" ? out.jsonPath : a == "--checkpoint" ? out.checkpointPath
             : out.resumePath) = v;
        } else if (a == "--shooter") {
            if (!value(v)) return false;
            if (v != "computer" && v != "player") {
                error = "--shooter: 'computer' or 'player', not '" + v + "'";
                return false;
            }
            out.playerShooter = v == "player";
        } else if (a == "--freekick") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + ": empty file name";
                return false;
            }
            out.freeKickPath = v;
        } else if (a == "--bench") {
            out.bench = true;
        } else if (a == "--long-run") {
            out.longRun = true;
        } else if (a == "--no-progress") {
            out.progress = false;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad flag later on the line still makes the call
            // fail.
            out.help = true;
        } else {
            error = a + ": unknown flag";
            return false;
        }
    }
    if (!out.sweepPath.empty() && !out.fitPath.empty()) {
        error = "--fit: cannot go with --sweep";
        return false;
    }
    // Output flags such as --csv are accepted beside --bench; just the three other kinds of run
    // are refused.
    if (out.bench && (!out.sweepPath.empty() || !out.fitPath.empty() || !out.resumePath.empty())) {
        error = "--bench: cannot go with --sweep, --fit or --resume";
        return false;
    }
    return true;
}

} // namespace sim
