/*
 * Searches, for each keeper level of a target, for a row of keeper values whose simulated goal
 * rate matches the wanted one, and formats what it found. ParseFitTarget turns JSON into a
 * FitTarget; RunFit turns candidate rows into jobs for PlayBatch, narrows them by bisection,
 * samples accepted ones again under another seed and plays the final proposal beside the game's
 * table. A candidate is a point on an axis, and FitRow is the one place that turns such a point
 * into a row. The Format functions read the finished FitResult, so RunFit has to come first. The
 * game's own tables are read and copied here, not written.
 */
#include "tools/sim/Fit.h"
#include "tools/sim/Chart.h"
#include "tools/sim/JsonInput.h"
#include "tools/sim/Sweep.h"
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

using json = nlohmann::json;

// Thrown by Fail and caught at the end of ParseFitTarget, which puts the file name in front. It is
// not a std::exception, so it has its own handler beside the one for the JSON library's errors.
struct Failure {
    std::string what;
};
[[noreturn]] void Fail(const std::string& where, const std::string& why) { throw Failure{where + ": " + why}; }

// `where` is the path shown to the user, such as target[2]. The type test has to come first,
// because get<double>() throws on a value that is not a number. Both ends are accepted: 0 and 1
// are valid rates.
double Rate(const json& v, const std::string& where) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1)
        Fail(where, fmt::format("a goal rate from 0 to 1, not {}", v.dump()));
    return v.get<double>();
}

// The anchors of the difficulty path: -1 the easiest, 0..12 the game's rows, 13 the hardest.
KeeperRow Anchor(const FitTarget& t, int i) {
    // The two ends come from the target, not the game, because the file's "limits" can move the
    // hardest one. Handling them first also leaves just 0 to 12 to be used as a table index.
    if (i <= -1) return t.easiest;
    if (i >= 13) return t.hardest;
    return GameTables().keeper[size_t(i)];
}

// Every value of the two rows, interpolated.
KeeperRow Lerp(const KeeperRow& a, const KeeperRow& b, double u) {
    // Works in double and narrows once at the end. With u = 0 the result is exactly `a`, so a
    // whole-number difficulty from 0 to 12 gives back the game's row unchanged.
    auto l = [&](float x, float y) { return float(double(x) + (double(y) - double(x)) * u); };
    return {l(a.responsive, b.responsive), l(a.moveSpeed, b.moveSpeed), l(a.flyDistance, b.flyDistance),
            l(a.delayFactor, b.delayFactor), l(a.diveSpeed, b.diveSpeed)};
}

// The text is 19 characters wide for rates up to 100 %, which is the width of the two goal columns
// in the report's header; change them together.
std::string Pct(const Interval& i) { return fmt::format("{:5.1f} [{:5.1f}-{:5.1f}]", 100 * i.rate, 100 * i.low, 100 * i.high); }

// A float literal C++ reads back: "3.0f", "1.35f".
std::string Literal(float v) {
    // Three significant digits, so a pasted value may be slightly rounded: 0.12345 gives "0.123f".
    // A value printed as "3" gets ".0" because 3f is not valid C++, while "1e+03" already counts
    // as floating point and just takes the f.
    std::string s = fmt::format("{:.3g}", v);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

// The fixed names written to the CSV and JSON output; StepText has the wording for people.
const char* AxisName(FitAxis a) { return a == FitAxis::Own ? "own" : a == FitAxis::Table ? "table" : "dive_window"; }

// `x` means something different on each axis: nothing on Own, a place on the difficulty path on
// Table, the delay factor itself on DiveWindow.
std::string StepText(FitAxis axis, double x) {
    if (axis == FitAxis::Own) return "the level's own row";
    if (axis == FitAxis::Table) return fmt::format("d = {:.2f}", x);
    return fmt::format("dive window {:.3g}", x);
}

// Words for the failure reasons: "steps" is moveSpeed, "slide" is flyDistance and "dive window" is
// delayFactor. The responsive and diveSpeed values are left out.
std::string RowText(const KeeperRow& r) {
    return fmt::format("steps {:.3g}, slide {:.3g} m, dive window {:.3g}", r.moveSpeed, r.flyDistance, r.delayFactor);
}

} // namespace

// Returns false with `error` set on the first problem. `out` is reset at the start and filled as
// entries are read, so after a failure it may be partly filled and should not be used.
bool ParseFitTarget(const std::string& text, const std::string& file, FitTarget& out, std::string& error) {
    out = FitTarget{};
    json root;
    if (!ParseJsonText(text, file, root, error)) return false;
    try {
        if (!root.is_object()) Fail("target file", "must be an object with \"target\"");
        // Unknown entries are refused because the optional ones fall back to defaults: a misspelt
        // "kicks" would otherwise be ignored without a word.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& k = it.key();
            if (k != "shooting" && k != "wall" && k != "kicks" && k != "rounds" && k != "target" && k != "limits")
                Fail(k, "unknown entry (known: shooting, wall, kicks, rounds, target, limits)");
        }
        if (root.contains("shooting")) {
            const json& s = root["shooting"];
            if (!s.is_number_integer() || s.get<int>() < 0 || s.get<int>() >= kShootingLevels)
                Fail("shooting", fmt::format("a shooting level from 0 to 3, not {}", s.dump()));
            out.shooting = s.get<int>();
        }
        if (root.contains("wall")) {
            const json& w = root["wall"];
            const std::string s = w.is_string() ? w.get<std::string>() : "";
            if (s == "both") out.walls = Walls::Both;
            else if (s == "on") out.walls = Walls::On;
            else if (s == "off") out.walls = Walls::Off;
            else Fail("wall", fmt::format("\"both\", \"on\" or \"off\", not {}", w.dump()));
        }
        if (root.contains("kicks")) {
            const json& k = root["kicks"];
            if (!k.is_number_integer() || k.get<int64_t>() < 16 || k.get<int64_t>() > 10000000)
                Fail("kicks", fmt::format("kicks per level and step, from 16 to 10000000, not {}", k.dump()));
            out.kicks = k.get<int64_t>();
        }
        if (root.contains("rounds")) {
            const json& k = root["rounds"];
            if (!k.is_number_integer() || k.get<int>() < 1 || k.get<int>() > 40)
                Fail("rounds", fmt::format("bisection steps from 1 to 40, not {}", k.dump()));
            out.rounds = k.get<int>();
        }
        if (!root.contains("target")) Fail("target file", "needs a \"target\"");
        const json& t = root["target"];
        if (t.is_array()) {
            if (t.empty() || t.size() > size_t(kKeeperLevels))
                Fail("target", fmt::format("a list of 1 to {} goal rates, for levels 0 on", kKeeperLevels));
            // The position is the level: [0.8, 0.6] asks for 80 % at level 0 and 60 % at level 1.
            // Levels past the end of the list are not fitted.
            for (size_t i = 0; i < t.size(); ++i) {
                out.levels.push_back(int(i));
                out.rates.push_back(Rate(t[i], fmt::format("target[{}]", i)));
            }
        } else if (t.is_object() && (t.contains("from") || t.contains("to"))) {
            // Either end is enough to choose this form, so an object with just "from" is told that
            // "to" is missing instead of being read as a list of level numbers.
            for (auto it = t.begin(); it != t.end(); ++it)
                if (it.key() != "from" && it.key() != "to" && it.key() != "last")
                    Fail("target." + it.key(), "unknown entry (known: from, to, last)");
            if (!t.contains("from") || !t.contains("to")) Fail("target", "needs both \"from\" and \"to\"");
            const double from = Rate(t["from"], "target.from"), to = Rate(t["to"], "target.to");
            // Without "last" the ramp covers levels 0 to 12 and leaves 13 out. The lower bound of
            // 1 also keeps the division below from being by zero.
            int last = 12;
            if (t.contains("last")) {
                if (!t["last"].is_number_integer() || t["last"].get<int>() < 1 || t["last"].get<int>() > 13)
                    Fail("target.last", fmt::format("a keeper level from 1 to 13, not {}", t["last"].dump()));
                last = t["last"].get<int>();
            }
            for (int k = 0; k <= last; ++k) {
                out.levels.push_back(k);
                // A straight line with both ends included: from 0.9 to 0.3 with last = 12, level 6
                // gets 0.9 - 0.6 * 6 / 12 = 0.6.
                out.rates.push_back(from + (to - from) * double(k) / double(last));
            }
        } else if (t.is_object() && !t.empty()) {
            // Looked up by number, not by walking the object: the JSON library sorts keys as text,
            // which puts "10" before "2", and the results should list the levels in rising order.
            for (int k = 0; k < kKeeperLevels; ++k) {
                const std::string key = std::to_string(k);
                if (!t.contains(key)) continue;
                out.levels.push_back(k);
                out.rates.push_back(Rate(t[key], "target." + key));
            }
            // The loop above just passes over keys it does not look for, so this second walk
            // catches the rest, such as "14" or "easy".
            for (auto it = t.begin(); it != t.end(); ++it) {
                const std::string& k = it.key();
                // The order of the tests matters: stoi throws on text without digits and on
                // numbers too large, so it runs after the digits and length are checked. Comparing
                // the number's text with the key refuses "07", which the lookup above would not
                // have found.
                bool ok = !k.empty() && k.size() <= 2 && k.find_first_not_of("0123456789") == std::string::npos &&
                          std::stoi(k) < kKeeperLevels && std::to_string(std::stoi(k)) == k;
                if (!ok) Fail("target." + k, "not a keeper level from 0 to 13");
            }
        } else {
            Fail("target", "a list of goal rates, {\"from\": R, \"to\": R} or {\"LEVEL\": R, ...}");
        }
        if (root.contains("limits")) {
            const json& l = root["limits"];
            if (!l.is_object()) Fail("limits", "must be an object");
            for (auto it = l.begin(); it != l.end(); ++it) {
                // A scratch copy: setting the value in it lets SetNamed judge the name and the
                // number, and the copy is then dropped.
                Tables probe = GameTables();
                std::string why;
                if (!it.value().is_number()) Fail("limits." + it.key(), "must be a number");
                const std::string name = "keeper.13." + it.key();
                // "responsive" is turned away before SetNamed is asked, so `why` is still empty
                // and the fixed message is used. Otherwise SetNamed's own text is shown from after
                // its first colon, since Fail adds a prefix of its own.
                if (it.key() == "responsive" || !SetNamed(probe, name, it.value().get<double>(), why))
                    Fail("limits." + it.key(), why.empty() ? "not a limit (moveSpeed, flyDistance, delayFactor)"
                                                           : why.substr(why.find(':') + 2));
                const float v = float(it.value().get<double>());
                // Level 12 is the anchor just before the hardest one. A limit below it would make
                // that value turn back between d = 12 and d = 13, so the last stretch would no
                // longer lead towards a harder keeper.
                const KeeperRow top = GameTables().keeper[12];
                if (it.key() == "moveSpeed") {
                    if (v < top.moveSpeed) Fail("limits.moveSpeed", "below the game's level 12");
                    out.hardest.moveSpeed = v;
                } else if (it.key() == "flyDistance") {
                    if (v < top.flyDistance) Fail("limits.flyDistance", "below the game's level 12");
                    out.hardest.flyDistance = v;
                } else {
                    if (v < top.delayFactor) Fail("limits.delayFactor", "below the game's level 12");
                    out.hardest.delayFactor = v;
                }
            }
        }
    } catch (const Failure& f) {
        error = file + ": " + f.what;
        return false;
    } catch (const json::exception& e) {
        // Errors the JSON library throws itself, for example on a conversion of the wrong type,
        // become an ordinary error message too.
        error = fmt::format("{}: {}", file, e.what());
        return false;
    }
    return true;
}

// When the file cannot be read, `out` is left as it was; once parsing starts it is reset.
bool LoadFitTarget(const std::string& file, FitTarget& out, std::string& error) {
    std::string text;
    if (!ReadJsonFile("--fit", file, text, error)) return false;
    return ParseFitTarget(text, file, out, error);
}

// Maps a difficulty to a row on the path through the 15 anchors. With d = 4.25 the row lies a
// quarter of the way from level 4 to level 5. Values outside -1 to 13 are taken as the nearer end.
KeeperRow RowAtDifficulty(const FitTarget& t, double d) {
    d = std::clamp(d, -1.0, 13.0);
    // floor, because a plain cast would round -0.5 to 0 and lose the stretch from the easiest row
    // to level 0. The cap at 12 makes d = 13 the end of the last stretch: i = 12 with a fraction
    // of 1.
    const int i = std::min(12, int(std::floor(d)));
    return Lerp(Anchor(t, i), Anchor(t, i + 1), d - double(i));
}

// `level` must be a valid index of the keeper table. On Own, `x` is ignored; on Table, the whole
// row but the dive speed moves along the path; on DiveWindow, just delayFactor changes.
KeeperRow FitRow(const FitTarget& t, int level, FitAxis axis, double x) {
    const KeeperRow own = GameTables().keeper[size_t(level)];
    KeeperRow r = own;
    if (axis == FitAxis::Table) r = RowAtDifficulty(t, x);
    else if (axis == FitAxis::DiveWindow) r.delayFactor = float(x);
    r.diveSpeed = own.diveSpeed;  // the level's own dive: the table cannot change the clips
    return r;
}

namespace {

// A point of a level's search: where on which axis, and what its kicks came to.
struct Sample {
    // Table or DiveWindow, not Own: RunFit files the level's own row under those two axes so that
    // Bracket can use it.
    FitAxis axis;
    double x;
    Tally tally;
};

double RateOf(const Tally& t) { return Wilson(t.goals, t.kicks).rate; }
// Both ends of the interval count as holding. More kicks give a narrower interval, so a larger
// "kicks" makes this test stricter, not easier.
bool Holds(const Tally& t, double target) {
    const Interval g = Wilson(t.goals, t.kicks);
    return g.low <= target && target <= g.high;
}

// The narrowest pair of neighbouring samples on one axis whose rates lie either side of
// the target (the table's path first): a crossing lies between them whatever the shape.
bool Bracket(const std::vector<Sample>& samples, double target, FitAxis& axis, double& lo, double& hi) {
    // The dive windows are looked at just when the table's path has no crossing, so a level stays
    // on the path for as long as one can be found there.
    for (FitAxis a : {FitAxis::Table, FitAxis::DiveWindow}) {
        std::vector<Sample> on;
        for (const Sample& p : samples)
            if (p.axis == a) on.push_back(p);
        // Samples are stored in the order they were played; neighbours exist only once they are
        // sorted by place.
        std::sort(on.begin(), on.end(), [](const Sample& p, const Sample& q) { return p.x < q.x; });
        double best = 1e9;
        for (size_t i = 1; i < on.size(); ++i) {
            const double r0 = RateOf(on[i - 1].tally) - target, r1 = RateOf(on[i].tally) - target;
            // A negative product means opposite sides: for a target of 0.5, rates of 0.62 and 0.41
            // give 0.12 * -0.09. A rate exactly on the target gives 0 and forms no pair. The
            // outputs are written only when a pair is found, so callers must test the result
            // first.
            if (r0 * r1 < 0 && on[i].x - on[i - 1].x < best) {
                best = on[i].x - on[i - 1].x;
                axis = a, lo = on[i - 1].x, hi = on[i].x;
            }
        }
        if (best < 1e9) return true;
    }
    return false;
}

} // namespace

// `target.levels` and `target.rates` must run in parallel, with each level listed once, since a
// job's table has one row per level. Nothing here is random apart from the seeds handed to the
// passes, so a resumed run makes the same decisions and takes finished items from the checkpoint.
FitResult RunFit(const FitTarget& target, uint64_t seed, Executor& exec, Checkpoint* checkpoint,
                 const std::function<void(int64_t, int64_t)>& progress) {
    FitResult out;
    const size_t n = target.levels.size();
    out.levels.resize(n);
    // The cells to play: the wanted shooting level with the wanted walls. Each level later picks
    // its own from these.
    std::vector<int> cells;
    for (int c : CellsOf(target.walls))
        if (CellAt(c).shooting == target.shooting) cells.push_back(c);
    for (size_t i = 0; i < n; ++i) {
        out.levels[i].level = target.levels[i];
        out.levels[i].target = target.rates[i];
    }
    // A point per level to play (none: the level sits this pass out).
    struct Point {
        // False unless set, so a freshly made list of points plays nothing.
        bool play = false;
        FitAxis axis = FitAxis::Own;
        double x = 0;
    };
    // One pass over the cells: a job per list of points (one per level; a level's kicks
    // read only its own row), `target.kicks` kicks per level spread over its cells.
    auto play = [&](const std::vector<std::vector<Point>>& jobsOf, uint64_t roundSeed, bool withGame) -> BatchResult {
        std::vector<Job> jobs;
        for (const std::vector<Point>& pts : jobsOf) {
            Job job;
            job.name = "fit";
            job.tables = GameTables();
            job.tables.shooterModel = target.shooter;
            for (size_t i = 0; i < n; ++i) {
                // A level that sits out keeps the game's row and gets no kicks from this loop, so
                // it costs nothing.
                if (!pts[i].play) continue;
                job.tables.keeper[size_t(target.levels[i])] = FitRow(target, target.levels[i], pts[i].axis, pts[i].x);
                std::vector<int> mine;
                for (int c : cells)
                    if (CellAt(c).keeper == target.levels[i]) mine.push_back(c);
                const std::vector<int64_t> k = SpreadKicks(target.kicks, mine);
                // One job carries all the levels at once. Their cells do not overlap, so adding
                // the counts up keeps each level's kicks apart.
                for (int c = 0; c < kCells; ++c) job.kicks[size_t(c)] += k[size_t(c)];
            }
            jobs.push_back(std::move(job));
        }
        if (withGame) {
            // Copied from the first job to have the same kicks in the same cells. With the shooter
            // model set alike too, the two jobs differ in the keeper table alone. It goes last, so
            // with one list of points it is job 1.
            Job game = jobs[0];
            game.name = "game";
            game.tables = GameTables();
            game.tables.shooterModel = target.shooter;
            jobs.push_back(game);
        }
        BatchResult b = PlayBatch(jobs, roundSeed, exec, checkpoint, progress);
        out.rounds.push_back(b.kicks);
        out.kicks += b.kicks;
        out.cpuSeconds += b.stats.cpuSeconds;
        out.wallSeconds += b.stats.wallSeconds;
        return b;
    };
    // Adds up a level's cells, with and without the wall where both are played. `job` is the index
    // into the lists given to `play`.
    auto levelTally = [&](const BatchResult& b, size_t job, int level) {
        Tally t;
        for (int c : cells)
            if (CellAt(c).keeper == level) t += b.cells[job][size_t(c)];
        return t;
    };
    std::vector<std::vector<Sample>> samples(n);
    // A level is open while it is still searched, and pending while it also has a candidate that
    // waits for its fresh sample. It is closed when that sample holds the target or when no
    // bracket is left.
    std::vector<bool> open(n, true), pending(n, false);
    std::vector<Point> candidate(n);  // accepted in the search, waiting for its fresh sample

    // First the level's own row, both ends of the table's path and a spread of dive
    // windows with the rest of the level's row as it is, in one pass.
    const std::vector<double> windows = {0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0};
    {
        // Ten jobs: the own row, two ends and seven windows. Their order is also the order of
        // preference when several hold the target, so the own row must stay first.
        std::vector<std::vector<Point>> first;
        first.push_back(std::vector<Point>(n, Point{true, FitAxis::Own, 0}));
        first.push_back(std::vector<Point>(n, Point{true, FitAxis::Table, -1.0}));
        first.push_back(std::vector<Point>(n, Point{true, FitAxis::Table, 13.0}));
        for (double w : windows) first.push_back(std::vector<Point>(n, Point{true, FitAxis::DiveWindow, w}));
        const BatchResult b = play(first, seed, false);
        for (size_t i = 0; i < n; ++i) {
            FitLevel& L = out.levels[i];
            for (size_t j = 0; j < first.size(); ++j) {
                const Point& p = first[j][i];
                const Tally t = levelTally(b, j, L.level);
                L.steps.push_back({p.axis, p.x, t});
                // The level's own row stands on both axes: at its d (0-12) and its window.
                const KeeperRow own = GameTables().keeper[size_t(L.level)];
                if (p.axis == FitAxis::Own) {
                    // Level 13 is left out because d = 13 on the path is the target's hardest row,
                    // not the game's row for level 13.
                    if (L.level <= 12) samples[i].push_back({FitAxis::Table, double(L.level), t});
                    samples[i].push_back({FitAxis::DiveWindow, double(own.delayFactor), t});
                } else {
                    samples[i].push_back({p.axis, p.x, t});
                }
            }
            // The game's row when it already holds the target (the table need not change),
            // then the ends of the path, then the dive windows.
            for (size_t j = 0; j < first.size() && !pending[i]; ++j)
                if (Holds(levelTally(b, j, L.level), L.target)) pending[i] = true, candidate[i] = first[j][i];
        }
    }
    // Each pass: a fresh sample for every level accepted in the last one, and a step of
    // bisection inside each other open level's bracket.  A fresh sample that holds the
    // target again makes the proposal; one that does not joins the search as a step.
    for (int round = 0; round < target.rounds; ++round) {
        // Checks and bisection share the same limited number of rounds. A midpoint accepted in one
        // round is sampled again in the next, so a candidate accepted in the last round gets no
        // fresh sample and its level counts as not reached.
        std::vector<Point> checks(n), mids(n);
        bool anyCheck = false, anyMid = false;
        for (size_t i = 0; i < n; ++i) {
            if (!open[i]) continue;
            if (pending[i]) {
                checks[i] = candidate[i];
                anyCheck = true;
                continue;
            }
            FitAxis axis;
            double lo, hi;
            // Without a crossing there is nothing to halve. The level is closed here, and the
            // reason is worked out after the search.
            if (!Bracket(samples[i], out.levels[i].target, axis, lo, hi)) {
                open[i] = false;
                continue;
            }
            // Brackets of 4 and 13 on the path give 8.5; the next round then looks at 4 to 8.5 or
            // 8.5 to 13, whichever still crosses the target.
            mids[i] = Point{true, axis, 0.5 * (lo + hi)};
            anyMid = true;
        }
        if (!anyCheck && !anyMid) break;
        if (anyCheck) {
            // Another seed for each round: the candidate was picked because its kicks happened to
            // fit, so playing the same kicks again would prove nothing.
            const BatchResult b = play({checks}, Mix({seed, 0xF2E5ull, uint64_t(round)}), false);
            for (size_t i = 0; i < n; ++i) {
                if (!checks[i].play) continue;
                FitLevel& L = out.levels[i];
                const Tally t = levelTally(b, 0, L.level);
                L.steps.push_back({checks[i].axis, checks[i].x, t});
                pending[i] = false;
                // Reached therefore takes two samples that hold the target, one from the search
                // and this one. The fresh tally is the one kept.
                if (Holds(t, L.target)) {
                    L.reached = true, L.axis = checks[i].axis, L.difficulty = checks[i].x, L.search = t;
                    open[i] = false;
                } else {
                    // Too close to call: the fresh sample's side of the target decides the bracket.
                    const bool own = checks[i].axis == FitAxis::Own;
                    // The old tally is replaced, not joined by a second sample: two at the same
                    // place on opposite sides would form a bracket of width 0, whose middle is
                    // that same place again. The own row was filed on both axes, so both entries
                    // are updated. Comparing doubles exactly works because the places were copied
                    // or converted in the same way.
                    for (Sample& p : samples[i])
                        if (own ? (p.axis == FitAxis::Table && p.x == double(L.level)) ||
                                      (p.axis == FitAxis::DiveWindow &&
                                       p.x == double(GameTables().keeper[size_t(L.level)].delayFactor))
                                : (p.axis == checks[i].axis && p.x == checks[i].x))
                            p.tally = t;
                }
            }
        }
        if (anyMid) {
            // Search steps keep the first pass's seed; the checks above and the final comparison
            // use others.
            const BatchResult b = play({mids}, seed, false);
            for (size_t i = 0; i < n; ++i) {
                if (!mids[i].play) continue;
                FitLevel& L = out.levels[i];
                const Tally t = levelTally(b, 0, L.level);
                L.steps.push_back({mids[i].axis, mids[i].x, t});
                samples[i].push_back({mids[i].axis, mids[i].x, t});
                if (Holds(t, L.target)) pending[i] = true, candidate[i] = mids[i];
            }
        }
    }
    // Levels not reached: the step that came closest, and why.
    for (size_t i = 0; i < n; ++i) {
        FitLevel& L = out.levels[i];
        if (L.reached) continue;
        // Larger than the gap between two rates can be, so the first step is taken. On a tie the
        // earlier step stays.
        double best = 2;
        for (const FitStep& st : L.steps) {
            const double gap = std::abs(RateOf(st.tally) - L.target);
            if (gap < best) best = gap, L.axis = st.axis, L.difficulty = st.x, L.search = st.tally;
        }
        FitAxis axis;
        double lo, hi;
        // The bracket's values are not used here; what counts is whether one exists. If it does,
        // the search ran out of rounds; if not, the target lies beyond what the steps reached.
        if (Bracket(samples[i], L.target, axis, lo, hi)) {
            L.reason = fmt::format("no step's interval held the target, in the search and again in a fresh sample, "
                                   "within {} steps", target.rounds);
        } else {
            // No crossing on either axis: every step lets in more goals than the target, or every one fewer.
            double lowest = 2, highest = -1;
            // Both are set by the first step, since the starting bounds lie outside 0 to 1, and
            // the first pass has given each level its steps.
            const FitStep* hardest = nullptr;
            const FitStep* easiest = nullptr;
            for (const FitStep& st : L.steps) {
                const double r = RateOf(st.tally);
                if (r < lowest) lowest = r, hardest = &st;
                if (r > highest) highest = r, easiest = &st;
            }
            // For a target of 0.2 with steps from 0.31 to 0.74, the lowest rate is above it, so
            // the 0.31 step is quoted as the nearest the keeper can get.
            const bool tooManyGoals = lowest > L.target;
            const FitStep& edge = tooManyGoals ? *hardest : *easiest;
            const Interval g = Wilson(edge.tally.goals, edge.tally.kicks);
            const KeeperRow row = FitRow(target, L.level, edge.axis, edge.x);
            if (tooManyGoals)
                L.reason = fmt::format(
                    "only the clips can reach this target: no keeper on the table's path, not even the hardest the "
                    "limits allow, and no dive window lets in as few (the fewest: {}, {:.1f} % [{:.1f}-{:.1f}]); the "
                    "table's values cannot make level {}'s dive faster than its animation plays (diveSpeed {:.3g}), "
                    "so speed up the level's dive (a sweep of keeper.{}.diveSpeed shows how far)",
                    RowText(row), 100 * g.rate, 100 * g.low, 100 * g.high, L.level, row.diveSpeed, L.level);
            else
                L.reason = fmt::format(
                    "no keeper on the table's path or dive window lets in as many as the target, not even the "
                    "easiest ({}: {:.1f} % [{:.1f}-{:.1f}]): at this shooting level the computer misses {:.1f} % of "
                    "its kicks by itself and {:.1f} % still hit the keeper",
                    RowText(row), 100 * g.rate, 100 * g.low, 100 * g.high,
                    100 * Wilson(edge.tally.misses, edge.tally.kicks).rate,
                    100 * Wilson(edge.tally.saves, edge.tally.kicks).rate);
        }
        // Added to both kinds of reason. The reports print a reason when this text is not empty,
        // which is so just for levels not reached.
        L.reason += fmt::format("; the closest step ({}) is proposed", StepText(L.axis, L.difficulty));
    }
    // The proposal, checked with other seeds beside the game's tables.
    std::vector<Point> chosen(n);
    // All levels play here, reached or not: an unreached one is represented by its closest step.
    for (size_t i = 0; i < n; ++i) chosen[i] = Point{true, out.levels[i].axis, out.levels[i].difficulty};
    // A seed of its own, so the reported figures do not come from the samples that the rows were
    // chosen by.
    const BatchResult check = play({chosen}, Mix({seed, 0xC0FFEEull}), true);
    // Starts from the game's tables, so levels without a target keep their own rows in the
    // proposal.
    out.proposal = GameTables();
    out.proposal.shooterModel = target.shooter;
    for (size_t i = 0; i < n; ++i) {
        FitLevel& L = out.levels[i];
        L.row = FitRow(target, L.level, L.axis, L.difficulty);
        out.proposal.keeper[size_t(L.level)] = L.row;
        L.achieved = levelTally(check, 0, L.level);
        L.game = levelTally(check, 1, L.level);
        // Separate from `reached`: a level that was reached can miss here, and one that was not
        // can hold the target in this sample.
        L.confirmed = Holds(L.achieved, L.target);
    }
    return out;
}

std::string FormatFitReport(const FitTarget& target, const FitResult& r) {
    std::string s;
    s += fmt::format("Fitted keeper table for shooting level {} (wall {}), {} kicks per level and step; the figures\n"
                     "below come from a check with other seeds. Advice only: the game's tables are unchanged.\n",
                     target.shooting, WallsName(target.walls), target.kicks);
    s += fmt::format("{:>5} {:>7}  {:<19}  {:<19}  {:<17}  {:>9} {:>8} {:>8} {:>7} {:>5}  {}\n", "level", "target",
                     "proposal: goals", "game's table: goals", "step", "responsive", "moveSpeed", "flyDist", "delay",
                     "dive", "status");
    // The main table lists the fitted levels; the lists to paste further down cover all keeper
    // levels.
    for (const FitLevel& L : r.levels) {
        const std::string status = L.reached ? (L.confirmed ? "reached" : "reached in the search, not in the check")
                                             : "not reached";
        s += fmt::format("{:>5} {:>6.1f}%  {}  {}  {:<17}  {:>9.3f} {:>8.3f} {:>8.3f} {:>7.3f} {:>5.3g}  {}\n", L.level,
                         100 * L.target, Pct(Wilson(L.achieved.goals, L.achieved.kicks)),
                         Pct(Wilson(L.game.goals, L.game.kicks)), StepText(L.axis, L.difficulty), L.row.responsive,
                         L.row.moveSpeed, L.row.flyDistance, L.row.delayFactor, L.row.diveSpeed, status);
    }
    for (const FitLevel& L : r.levels)
        if (!L.reason.empty()) s += fmt::format("level {}: {}\n", L.level, L.reason);
    s += "\nReady to paste (the level table, in the order (responsive, flyDistance, moveSpeed)):\n";
    std::string list;
    for (int k = 0; k < kKeeperLevels; ++k) {
        const KeeperRow& row = r.proposal.keeper[size_t(k)];
        // Three entries to a line, with no comma after the last. The argument order differs from
        // the column order above, so keep it in step with the heading text.
        list += fmt::format("LevelGK({}, {}, {}){}", Literal(row.responsive), Literal(row.flyDistance),
                            Literal(row.moveSpeed), k + 1 < kKeeperLevels ? (k % 3 == 2 ? ",\n" : ", ") : "");
    }
    s += list + "\n";
    s += "and the dive window per level (the delay factor that setLevel gives the keeper):\n";
    for (int k = 0; k < kKeeperLevels; ++k)
        s += fmt::format("{:.3g}{}", r.proposal.keeper[size_t(k)].delayFactor, k + 1 < kKeeperLevels ? ", " : "\n");
    s += "\n| Level | responsive | moveSpeed | flyDistance | delayFactor |\n|---|---|---|---|---|\n";
    for (int k = 0; k < kKeeperLevels; ++k) {
        const KeeperRow& row = r.proposal.keeper[size_t(k)];
        s += fmt::format("| {} | {:.3g} | {:.3g} | {:.3g} | {:.3g} |\n", k, row.responsive, row.moveSpeed,
                         row.flyDistance, row.delayFactor);
    }
    return s;
}

// One line per fitted level. The target is not needed, as the result carries the wanted rates.
// Rates are fractions here, not percent, and `difficulty` depends on `axis`: d for table, the
// delay factor for dive_window, 0 for own.
std::string FormatFitCsv(const FitTarget&, const FitResult& r) {
    std::string s = "keeper_level,target,reached,confirmed,axis,difficulty,responsive,moveSpeed,flyDistance,delayFactor,"
                    "diveSpeed,kicks,goals,goal_rate,goal_low,goal_high,game_kicks,game_goals,game_goal_rate,game_goal_low,"
                    "game_goal_high\n";
    for (const FitLevel& L : r.levels) {
        const Interval a = Wilson(L.achieved.goals, L.achieved.kicks), g = Wilson(L.game.goals, L.game.kicks);
        s += fmt::format("{},{:.4f},{},{},{},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{},{},{:.4f},{:.4f},{:.4f},{},{},"
                         "{:.4f},{:.4f},{:.4f}\n",
                         L.level, L.target, L.reached ? 1 : 0, L.confirmed ? 1 : 0, AxisName(L.axis), L.difficulty,
                         L.row.responsive, L.row.moveSpeed, L.row.flyDistance, L.row.delayFactor, L.row.diveSpeed,
                         L.achieved.kicks, L.achieved.goals,
                         a.rate, a.low, a.high, L.game.kicks, L.game.goals, g.rate, g.low, g.high);
    }
    return s;
}

std::string FormatFitSvg(const FitTarget& target, const FitResult& r) {
    ChartPanel p;
    p.title = fmt::format("shooting level {}, wall {}", target.shooting, WallsName(target.walls));
    ChartSeries want{"target", {}, true}, game{"the game's table", {}, false}, fit{"proposed table", {}, false};
    for (const FitLevel& L : r.levels) {
        // A target has no interval, so its low and high are the rate itself.
        want.points.push_back({L.level, L.target, L.target, L.target, false});
        const Interval g = Wilson(L.game.goals, L.game.kicks), a = Wilson(L.achieved.goals, L.achieved.kicks);
        game.points.push_back({L.level, g.rate, g.low, g.high, true});
        fit.points.push_back({L.level, a.rate, a.low, a.high, true});
    }
    p.series = {want, game, fit};
    return ChartSvg("Fitted keeper table: goal rate by keeper level", {p});
}

std::string FormatFitJson(const FitTarget& target, const FitResult& r) {
    json j;
    j["note"] = "advice for a designer: the game's tables are unchanged";
    j["shooting"] = target.shooting;
    j["wall"] = WallsName(target.walls);
    j["kicks_per_step"] = target.kicks;
    json levels = json::array();
    // Lists all keeper levels, unlike the CSV. A level that was not fitted has just its row
    // values, so a reader must expect "target" and the fields after it to be absent.
    for (int k = 0; k < kKeeperLevels; ++k) {
        const KeeperRow& row = r.proposal.keeper[size_t(k)];
        json e = {{"level", k},
                  {"responsive", row.responsive},
                  {"moveSpeed", row.moveSpeed},
                  {"flyDistance", row.flyDistance},
                  {"delayFactor", row.delayFactor},
                  {"diveSpeed", row.diveSpeed}};
        for (const FitLevel& L : r.levels) {
            if (L.level != k) continue;
            const Interval a = Wilson(L.achieved.goals, L.achieved.kicks);
            e["target"] = L.target;
            e["axis"] = AxisName(L.axis);
            e["difficulty"] = L.difficulty;
            e["goal_rate"] = a.rate;
            e["goal_low"] = a.low;
            e["goal_high"] = a.high;
            e["reached"] = L.reached;
            e["confirmed"] = L.confirmed;
            if (!L.reason.empty()) e["reason"] = L.reason;
        }
        levels.push_back(e);
    }
    j["levels"] = levels;
    // The row values are floats widened to double, so 0.1f is written as 0.10000000149011612, not
    // rounded as in the text reports.
    return j.dump(2) + "\n";
}

} // namespace sim
