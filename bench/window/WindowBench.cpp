// The windowed figures, each beside the minimal SDL2 + GL + ImGui program of its own
// (freekick-minimal) measured in the same run: the two run as separate processes,
// one after the other, repetition after repetition, and every figure is printed as a
// median with its spread (lowest to highest) over the repetitions.  Ratios are taken
// within a repetition, so a machine that gets busier halfway hurts both sides alike.
//
//   freekick-window-bench [--reps N] [--idle-seconds S] [--only frames|startup|idle] [--before GAME]
//
// --before GAME: another build of the game (an earlier one) plays the same kick in the same
// repetitions, and its frame in flight is printed beside this build's against the same floors.
//
// What is timed:
//   frame     one frame's work in the game's loop (events, the world frame, drawing,
//             the copy to the window, the swap; without the frame cap's sleep), in the
//             match at its first turn and with the ball in flight and the camera
//             following it; uncapped.  The clear-only loop's and the picture floor's
//             frames are the same span (events, drawing, swap).
//   start-up  from just before the program is started (posix_spawn) to the end of its
//             first swap, for the normal start (the splash) and for --scene 2.ShootWall.
//   memory    peak resident memory of the frame runs, as /usr/bin/time reports it.
//   idle      CPU seconds (user + system, all threads) per second of wall time of a
//             screen standing still for S seconds at the 60 fps cap, beside the minimal
//             program's at 60 fps: the process's own counters (/proc/PID/stat, those
//             /usr/bin/time reports at its end) read when the screen has come to rest
//             and again S seconds later, in the same run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Frame { double t, ms; int drawn; };
struct RunResult {
    bool ok = false;
    double restCpu = 0, restWall = 0; // CPU seconds and wall seconds between the two readings
    double startNs = 0;          // steady clock at the spawn
    long long firstPresentNs = 0;
    std::vector<Frame> frames;
    double peakMb = 0; // from /usr/bin/time
};

fs::path g_dir;

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// User + system CPU seconds of process `pid` so far, all its threads; < 0 when unreadable.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name (field 2) is in parentheses and may hold spaces: fields count from its end.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) { // utime is field 14, stime 15
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    if (!rest) return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Sleeps until `ns` on the steady clock.
void SleepUntilNs(int64_t ns) {
    const int64_t left = ns - SteadyNs();
    if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

// Runs `argv` (under /usr/bin/time when `timed`) with the frame log on; output is dropped.
// With `rest` = {from, to} (seconds after the spawn), the process's CPU counters are read at
// both moments into restCpu and restWall (not with `timed`: then the child is the timer).
RunResult Run(std::vector<std::string> argv, bool timed, std::pair<double, double> rest = {0, 0}) {
    RunResult r;
    const fs::path log = g_dir / "frames.log", times = g_dir / "time.txt";
    fs::remove(log);
    fs::remove(times);
    if (timed) argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", times.string()});
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "FREEKICK_", 9) && std::strncmp(*e, "ALSOFT_DRIVERS=", 15)) env.emplace_back(*e);
    env.push_back("FREEKICK_FRAME_LOG=" + log.string());
    env.push_back("ALSOFT_DRIVERS=null"); // no sound device under Xvfb; the mixer still runs
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    r.startNs = double(SteadyNs());
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    if (!timed && rest.second > rest.first) {
        SleepUntilNs(int64_t(r.startNs + rest.first * 1e9));
        const double cpu0 = ProcessCpuSeconds(pid);
        const int64_t at0 = SteadyNs();
        SleepUntilNs(int64_t(r.startNs + rest.second * 1e9));
        const double cpu1 = ProcessCpuSeconds(pid);
        const int64_t at1 = SteadyNs();
        if (cpu0 < 0 || cpu1 < 0) { // gone before the second reading: no figure
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return r;
        }
        r.restCpu = cpu1 - cpu0;
        r.restWall = double(at1 - at0) * 1e-9;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    std::ifstream in(log);
    std::string word;
    if (!(in >> word >> r.firstPresentNs) || word != "first_present_ns") return r;
    Frame f;
    while (in >> f.t >> f.ms >> f.drawn) r.frames.push_back(f);
    if (timed) {
        std::ifstream t(times);
        double kb = 0;
        if (!(t >> kb)) return r;
        r.peakMb = kb / 1024.0;
    }
    r.ok = true;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Median frame time of the frames drawn whose time lies in [from, to) (a frame left as
// the last one because nothing changed would flatter the figure).
double MedianFrame(const RunResult& r, double from, double to, int* count = nullptr) {
    std::vector<double> v;
    for (const Frame& f : r.frames)
        if (f.t >= from && f.t < to && f.drawn) v.push_back(f.ms);
    if (count) *count = int(v.size());
    return Median(v);
}

// One figure over the repetitions.
struct Series {
    std::string name, unit;
    std::vector<double> v;
    Series(std::string n, std::string u) : name(std::move(n)), unit(std::move(u)) {}
    void Print() const {
        if (v.empty()) { std::printf("  %-58s (no data)\n", name.c_str()); return; }
        std::printf("  %-58s %9.3f %-4s [%.3f .. %.3f]\n", name.c_str(), Median(v), unit.c_str(),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    }
};

void Header(const char* title) { std::printf("\n%s\n  %-58s %9s %-4s %s\n", title, "figure", "median", "", "[lowest .. highest]"); }

std::string Sibling(const char* self, const std::string& rel) {
    return fs::weakly_canonical(fs::path(self).parent_path() / rel).string();
}

} // namespace

int main(int argc, char** argv) {
    int reps = 7;
    double idleSeconds = 4;
    std::string only, before;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--reps")) reps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::max(1.0, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
        else if (!std::strcmp(argv[i], "--before")) before = argv[i + 1];
        else { std::fprintf(stderr, "unknown flag %s\n", argv[i]); return 2; }
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    const std::string game = Sibling(self, "../app/freekick"), minimal = Sibling(self, "freekick-minimal"),
                      floor = Sibling(self, "freekick-picture-floor");
    g_dir = fs::temp_directory_path() / ("freekick-window-bench-" + std::to_string(getpid()));
    fs::create_directories(g_dir);
    const std::string prefs = (g_dir / "prefs.sqlite3").string();
    auto want = [&](const char* part) { return only.empty() || only == part; };
    std::printf("freekick-window-bench: %d interleaved repetitions; game %s, baseline %s\n", reps, game.c_str(),
                minimal.c_str());
    bool failed = false;
    auto check = [&](const RunResult& r, const char* what) {
        if (!r.ok) { std::fprintf(stderr, "run failed: %s\n", what); failed = true; }
        return r.ok;
    };

    // The match: its first turn from 0.2 s to the kick at 0.5 s; the swipe ends at 0.7 s and
    // the ball is in flight, the camera following it, from 0.75 s until it reaches the goal.
    // A scripted session steps 1/fps of game time per frame: at --fps 1000 the cap never
    // sleeps (no frame here takes under a millisecond), so the loop runs uncapped.
    // The swipe is in screen pixels: the same kick at every size is the same swipe scaled.
    auto kickFor = [&](const char* size) {
        const double k = std::atof(size) / 540.0;
        const fs::path kick = g_dir / (std::string("kick-") + size + ".jsonl");
        std::ofstream(kick) << "{\"t\":0.5,\"swipe\":{\"from\":[" << 270 * k << "," << 150 * k << "],\"to\":[" << 300 * k << ","
                            << 400 * k << "],\"duration\":0.2}}\n";
        return kick;
    };
    if (want("frames")) {
        for (const char* size : {"540x960", "1080x1920"}) {
            const fs::path kick = kickFor(size);
            // The picture floor draws the game's own frame in flight, written by the game
            // playing the same kick (the middle of the flight window below).
            const fs::path picture = g_dir / (std::string("flight-") + size + ".png");
            const RunResult shot = Run({game, "--scene", "2.ShootWall", "--screen", size, "--fps", "60", "--seconds", "1.0",
                                        "--prefs", prefs, "--input", kick.string(), "--screenshot",
                                        "0.95:" + picture.string()},
                                       false);
            if (!check(shot, "match (the flight frame for the picture floor)") || !fs::exists(picture)) {
                std::fprintf(stderr, "no flight frame written for the picture floor at %s\n", size);
                failed = true;
                continue;
            }
            Series minimalMs{"clear-only loop frame", "ms"}, floorMs{"picture floor frame", "ms"},
                turnMs{"match frame, first turn", "ms"}, flightMs{"match frame, ball in flight, camera moving", "ms"},
                turnX{"  first turn / clear-only", "x"}, flightFloorX{"  in flight / picture floor", "x"},
                flightX{"  in flight / clear-only (not the floor of this picture)", "x"},
                beforeMs{"before: match frame, ball in flight", "ms"}, beforeFloorX{"  before: in flight / picture floor", "x"},
                beforeX{"  before: in flight / clear-only", "x"},
                minimalMb{"clear-only loop peak RSS", "MB"}, gameMb{"match peak RSS", "MB"}, moreMb{"  match - clear-only", "MB"};
            int flightFrames = 0, turnFrames = 0;
            auto steady = [](const RunResult& r) {
                std::vector<double> v;
                for (size_t i = 30; i < r.frames.size(); ++i) v.push_back(r.frames[i].ms);
                return Median(v);
            };
            for (int rep = -1; rep < reps; ++rep) { // rep -1 warms the caches and is not counted
                const RunResult m = Run({minimal, "--screen", size, "--frames", "1500"}, true);
                const RunResult f = Run({floor, "--screen", size, "--frames", "1500", "--picture", picture.string()}, false);
                const RunResult g = Run({game, "--scene", "2.ShootWall", "--screen", size, "--fps", "1000", "--seconds",
                                         "1.15", "--prefs", prefs, "--input", kick.string()},
                                        true);
                if (!check(m, "clear-only loop") || !check(f, "picture floor") || !check(g, "match")) break;
                RunResult b;
                if (!before.empty()) {
                    b = Run({before, "--scene", "2.ShootWall", "--screen", size, "--fps", "1000", "--seconds", "1.15", "--prefs",
                             prefs, "--input", kick.string()},
                            false);
                    if (!check(b, "match, the build before")) break;
                }
                if (rep < 0) continue;
                const double mm = steady(m), ff = steady(f);
                const double turn = MedianFrame(g, 0.2, 0.5, &turnFrames), flight = MedianFrame(g, 0.75, 1.15, &flightFrames);
                minimalMs.v.push_back(mm);
                floorMs.v.push_back(ff);
                turnMs.v.push_back(turn);
                flightMs.v.push_back(flight);
                turnX.v.push_back(turn / mm);
                flightFloorX.v.push_back(flight / ff);
                flightX.v.push_back(flight / mm);
                if (!before.empty()) {
                    const double bf = MedianFrame(b, 0.75, 1.15);
                    beforeMs.v.push_back(bf);
                    beforeFloorX.v.push_back(bf / ff);
                    beforeX.v.push_back(bf / mm);
                }
                minimalMb.v.push_back(m.peakMb);
                gameMb.v.push_back(g.peakMb);
                moreMb.v.push_back(g.peakMb - m.peakMb);
            }
            Header(("Window " + std::string(size) + ", uncapped").c_str());
            for (const Series* s : {&minimalMs, &floorMs, &turnMs, &turnX, &flightMs, &flightFloorX, &flightX, &minimalMb,
                                    &gameMb, &moreMb})
                s->Print();
            if (!before.empty())
                for (const Series* s : {&beforeMs, &beforeFloorX, &beforeX}) s->Print();
            std::printf("  (frames drawn per run: %d of 300 at the first turn, %d of 400 in flight)\n", turnFrames, flightFrames);
        }
    }

    if (want("startup")) {
        Series minimalMs{"minimal program", "ms"}, splashMs{"game, normal start (splash)", "ms"},
            matchMs{"game, --scene 2.ShootWall", "ms"}, splashX{"  splash / minimal", "x"}, matchX{"  match / minimal", "x"};
        for (int rep = -1; rep < reps; ++rep) {
            const RunResult m = Run({minimal, "--frames", "1"}, false);
            const RunResult s = Run({game, "--frames", "1", "--prefs", prefs}, false);
            const RunResult g = Run({game, "--scene", "2.ShootWall", "--frames", "1", "--prefs", prefs}, false);
            if (!check(m, "minimal program") || !check(s, "splash") || !check(g, "match")) break;
            if (rep < 0) continue;
            auto ms = [](const RunResult& r) { return (double(r.firstPresentNs) - r.startNs) * 1e-6; };
            minimalMs.v.push_back(ms(m));
            splashMs.v.push_back(ms(s));
            matchMs.v.push_back(ms(g));
            splashX.v.push_back(ms(s) / ms(m));
            matchX.v.push_back(ms(g) / ms(m));
        }
        Header("Start-up: exec to the end of the first swap, 540x960");
        for (const Series* s : {&minimalMs, &splashMs, &splashX, &matchMs, &matchX}) s->Print();
    }

    if (want("idle")) {
        // Each screen standing still, as a player leaves it, at the game's own 60 fps cap.
        // One run: its CPU counters are read once the screen has come to rest (`lead`
        // seconds of play after a second for the start: the pause freezes the match after
        // its overlay has gone) and again S seconds later, so neither the start-up nor what
        // the screen does before it comes to rest is counted.  (The difference of a shorter
        // and a longer run, timed whole, carried the start-up's spread from run to run: a
        // screen that costs next to nothing came out below zero.)  The goalkeeper screen
        // never comes to rest: the computer takes kick after kick; its row is live play
        // beside the screens at rest.
        struct Screen { std::string name; std::vector<std::string> args; std::string session; double lead; };
        const std::vector<Screen> screens = {
            {"splash (privacy notice)", {}, "", 2},
            {"main menu", {"--scene", "MainMenu"}, "", 2},
            {"match, first turn", {"--scene", "2.ShootWall"}, "", 2},
            {"match, paused", {"--scene", "2.ShootWall"}, R"({"t":0.5,"click":"PauseGame"})", 6},
            {"duel, first turn", {"--scene", "Duel"}, "", 2},
            {"goalkeeper: the computer shooting (live)", {"--scene", "Keeper"}, "", 2},
        };
        auto secs = [](double v) { char b[32]; std::snprintf(b, sizeof b, "%.2f", v); return std::string(b); };
        constexpr double kStartAllowance = 1.0, kTail = 1.0; // seconds: before the play clock runs; after the second reading
        auto atRest = [&](std::vector<std::string> base, double lead, const char* what, double& cpuPerSecond) {
            base.insert(base.end(), {"--seconds", secs(lead + idleSeconds + kStartAllowance + kTail)});
            const double from = kStartAllowance + lead;
            const RunResult r = Run(base, false, {from, from + idleSeconds});
            if (!check(r, what) || r.restWall <= 0.5) return false;
            cpuPerSecond = r.restCpu / r.restWall;
            return true;
        };
        Series minimalCpu{"minimal program at 60 fps", "cpu"};
        std::vector<Series> cpu, ratio;
        for (const Screen& s : screens) {
            cpu.push_back({s.name, "cpu"});
            ratio.push_back({"  / minimal", "x"});
        }
        for (int rep = 0; rep < reps; ++rep) {
            double base = 0;
            if (!atRest({minimal, "--fps", "60"}, 2, "minimal program", base)) break;
            minimalCpu.v.push_back(base);
            for (size_t i = 0; i < screens.size(); ++i) {
                std::vector<std::string> a = {game, "--fps", "60", "--prefs", prefs};
                a.insert(a.end(), screens[i].args.begin(), screens[i].args.end());
                if (!screens[i].session.empty()) {
                    const fs::path p = g_dir / ("idle" + std::to_string(i) + ".jsonl");
                    std::ofstream(p) << screens[i].session << "\n";
                    a.insert(a.end(), {"--input", p.string()});
                }
                double c = 0;
                if (!atRest(a, screens[i].lead, screens[i].name.c_str(), c)) continue;
                cpu[i].v.push_back(c);
                ratio[i].v.push_back(base > 0 ? c / base : 0);
            }
        }
        Header(("At rest: CPU seconds per second over " + secs(idleSeconds) +
                " s at 60 fps (user + system of all threads, read twice in one run), 540x960").c_str());
        minimalCpu.Print();
        for (size_t i = 0; i < screens.size(); ++i) { cpu[i].Print(); ratio[i].Print(); }
    }
    fs::remove_all(g_dir);
    return failed ? 1 : 0;
}
