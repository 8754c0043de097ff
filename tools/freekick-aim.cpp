// freekick-aim: measures a person's aim error in metres at the goal line, from scripted
// swipes played in the headless game (see tools/aim/SwipeAim.h and tools/README.md).
// Its figures are the person-like shooter's aim spreads (player.S.spread of freekick-sim).
//
// Usage: freekick-aim [--spots N] [--tries N] [--seed S] [--threads T] [--sessions DIR]
#include "tools/aim/SwipeAim.h"
#include "engine/core/Random.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <fmt/format.h>
#include <unistd.h>

namespace {

// The fingers measured, one per shooting level of the person-like shooter: the spread of
// the swipe's end point and of its length in time, from a new player to a practised one.
const aim::Finger kFingers[] = {
    {"new", 25, 0.050f},
    {"casual", 17, 0.040f},
    {"regular", 10, 0.030f},
    {"practised", 5, 0.020f},
};
constexpr double kSwipeSeconds = 0.25;   // a flick from the ball towards the goal
constexpr float kAimX = 3.66f * 2 / 3;   // a third of the way in from a post, as the shooter model aims
// The heights aimed at: the shooter model's range, from 0.6 m (below that a ball that
// lands short bounces up to the line, and the crossing height is no longer the aim's).
constexpr float kAimLow = 0.6f, kAimHigh = 1.9f;
constexpr float kTolerance = 0.03f;      // m: the aim is found when the ball lands this close

bool Parse(int argc, char** argv, int& spots, int& tries, uint64_t& seed, int& threads, std::string& sessions) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "freekick-aim: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        auto number = [&](const char* what, long long lo, long long hi, long long& out) {
            const char* v = value(what);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtoll(v, &end, 10);
            if (*v == '\0' || *end != '\0' || out < lo || out > hi) {
                std::fprintf(stderr, "freekick-aim: %s must be a whole number from %lld to %lld\n", what, lo, hi);
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--spots") { if (!number("--spots", 1, 10000, n)) return false; spots = int(n); }
        else if (a == "--tries") { if (!number("--tries", 2, 100000, n)) return false; tries = int(n); }
        else if (a == "--seed") { if (!number("--seed", 0, 1LL << 62, n)) return false; seed = uint64_t(n); }
        else if (a == "--threads") { if (!number("--threads", 1, 256, n)) return false; threads = int(n); }
        else if (a == "--sessions") { const char* v = value("--sessions"); if (!v) return false; sessions = v; }
        else if (a == "--help") {
            std::printf("usage: freekick-aim [--spots N] [--tries N] [--seed S] [--threads T] [--sessions DIR]\n"
                        "  Swipes at a target a third inside a post from N spots (default 24), finds the\n"
                        "  swipe that lands on it, plays it again N times (default 40) with each finger's\n"
                        "  error, and prints the spread of the crossings about the aim, in metres.\n"
                        "  --sessions DIR also writes every aimed swipe as a session file there.\n");
            std::exit(0);
        } else {
            std::fprintf(stderr, "freekick-aim: unknown flag %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int spots = 24, tries = 40, threads = 1;
    uint64_t seed = 1;
    std::string sessions;
    if (!Parse(argc, argv, spots, tries, seed, threads, sessions)) return 2;
    if (!sessions.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(sessions, ec);
        if (ec) {
            std::fprintf(stderr, "freekick-aim: --sessions: cannot make %s\n", sessions.c_str());
            return 2;
        }
    }
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / fmt::format("freekick-aim-{}", ::getpid());
    std::filesystem::create_directories(scratch);

    constexpr int kFingerCount = int(std::size(kFingers));
    std::vector<std::vector<aim::SpotResult>> results(static_cast<size_t>(spots));
    std::vector<int> aimed(static_cast<size_t>(spots), 0);
    std::atomic<int> next{0};
    std::mutex mu;
    std::string failure;
    auto work = [&](int t) {
        const std::string dir = (scratch / fmt::format("t{}", t)).string();
        std::filesystem::create_directories(dir);
        for (int i; (i = next++) < spots;) {
            try {
                aim::Setup setup;
                setup.seed = seed * 1000003ull + uint64_t(i);
                setup.dir = dir;
                eng::Random pick(setup.seed ^ 0xA17Eull);
                const float side = pick.Range(0, 2) == 0 ? -1.0f : 1.0f;
                const eng::Vec2 target{side * kAimX, pick.Range(kAimLow, kAimHigh)};
                aim::Swipe swipe;
                aim::Crossing hit;
                if (!aim::AimAt(setup, target, kSwipeSeconds, kTolerance, swipe, hit)) continue;
                aimed[size_t(i)] = 1;
                if (!sessions.empty()) {
                    std::ofstream f(fmt::format("{}/spot{:03}-seed{}.jsonl", sessions, i, setup.seed));
                    f << aim::SessionLine(swipe, setup.swipeAt) << "\n" << fmt::format("{{\"t\":{:.1f},\"quit\":true}}\n", setup.swipeAt + 5);
                }
                for (int k = 0; k < kFingerCount; ++k) {
                    aim::SpotResult r = aim::Jitter(setup, swipe, hit.at, kFingers[k], tries, setup.seed * 31 + uint64_t(k));
                    r.target = target;
                    results[size_t(i)].push_back(std::move(r));
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(mu);
                failure = e.what();
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    for (auto& th : pool) th.join();
    std::filesystem::remove_all(scratch);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    int found = 0;
    for (int a : aimed) found += a;
    std::printf("freekick-aim: %d of %d spots aimed (seed %llu), %d tries per finger and spot, swipes of %.2f s\n",
                found, spots, (unsigned long long)seed, tries, kSwipeSeconds);
    std::printf("finger      end point  time    kicks  no kick  lost   across, m (95 %%)       height, m (95 %%)       height / across\n");
    for (int k = 0; k < kFingerCount; ++k) {
        std::vector<double> across, height;
        int lost = 0, noKick = 0;
        for (const auto& spot : results)
            if (size_t(k) < spot.size()) {
                for (const eng::Vec2& e : spot[size_t(k)].errors) {
                    across.push_back(e.x);
                    height.push_back(e.y);
                }
                lost += spot[size_t(k)].lost;
                noKick += spot[size_t(k)].noKick;
            }
        const aim::Spread a = aim::SpreadOf(across), h = aim::SpreadOf(height);
        std::printf("%-10s  %5.1f px  %4.0f ms  %5lld  %7d  %4d   %.3f [%.3f-%.3f]    %.3f [%.3f-%.3f]    %.2f\n",
                    kFingers[k].name.c_str(), kFingers[k].endPx, kFingers[k].timeS * 1000, (long long)a.n, noKick, lost, a.sd,
                    a.low, a.high, h.sd, h.low, h.high, a.sd > 0 ? h.sd / a.sd : 0.0);
    }
    return found > 0 ? 0 : 1;
}
