// freekick: the game's command line.  Headless or in a window, the same world
// runs the same scenes; see README.md for the flags and scripted sessions.
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/RunSummary.h"
#include <cstdio>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    switch (ParseCommandLine(argc, argv, opt, error)) {
    case ParseResult::Help: std::fputs(UsageText(), stdout); return 0;
    case ParseResult::Error:
        std::fprintf(stderr, "freekick: %s\n%s", error.c_str(), UsageText());
        return 2;
    case ParseResult::Ok: break;
    }
    if (opt.hasWindowQuery) {
        std::string why = "this build has no windowed front";
        if (HasWindowFront() && WindowAvailable(why)) return 0;
        std::fprintf(stderr, "freekick: no window: %s\n", why.c_str());
        return 1;
    }

#if defined(__GLIBC__)
    // In a window few threads allocate (the GL driver's, the image decoders'), and a memory
    // pool of each one's own would keep what it freed apart from the rest: one pool for all.
    // Headless runs (the simulator's many threads) keep the library's default.
    // Big blocks (decoded images, sound files, the GL driver's textures) get pages of
    // their own, given back when freed: left to its own threshold the library would serve
    // them from the heap after the first big free and keep their pages after.
    if (!opt.headless) {
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    }
#endif
    if (!opt.headless && !HasWindowFront()) {
        std::fputs("freekick: this build has no window yet; running headless\n", stderr);
        opt.headless = true;
    }
    // Reaching the display loads the GL library and its driver, the longest part of a
    // windowed start: it runs on a thread of its own while the world and its first scene
    // are made here.  That thread touches SDL and GL only, which nothing else does until
    // it has joined, and nothing of the world's; building a scene reads nothing of the
    // display's.  (The display only: the window's own GL context is the check of the rest.)
    struct Display { bool ok = true; std::string why; };
    std::future<Display> display;
    if (!opt.headless) {
#if defined(__EMSCRIPTEN__)
        // A browser thread starts only once the page's own thread is free: there, in turn.
        constexpr auto kLaunch = std::launch::deferred;
#else
        constexpr auto kLaunch = std::launch::async;
#endif
        display = std::async(kLaunch, [] {
            Display d;
            d.ok = WindowAvailable(d.why, false);
            return d;
        });
    }
    if (opt.headless) CatchStopSignals();
    Game game;
    if (!CreateGame(opt, game, error)) {
        std::fprintf(stderr, "freekick: %s\n", error.c_str());
        return 2;
    }
    RunSummary* summary = opt.summary ? game.world->AddSystem(std::make_unique<RunSummary>(*game.world)) : nullptr;
    bool built = false, startedOk = true;
    if (!opt.headless) {
        startedOk = StartGame(opt, game, error);
        built = true;
    }
    const Display shown = display.valid() ? display.get() : Display{};
    const std::string& why = shown.why;
    // No window here (no display, a dead one, an invisible driver): a run that stops by
    // itself goes on headless; one that would wait for a window to close never ends.
    if (!shown.ok) {
        if (!RunStops(opt, game)) {
            std::fprintf(stderr, "freekick: could not open a window: %s\n"
                                 "  (--headless with --seconds, --frames or a session that quits runs without one)\n",
                         why.c_str());
            return 1;
        }
        std::fprintf(stderr, "freekick: could not open a window: %s; running headless\n", why.c_str());
        opt.headless = true;
        game.world->platform().headless = true;
    }
    if (opt.headless && !RunStops(opt, game)) {
        std::fputs("freekick: a headless run needs --seconds, --frames or a session that quits\n", stderr);
        return 2;
    }
    if (!built) startedOk = StartGame(opt, game, error);
    if (!startedOk) {
        std::fprintf(stderr, "freekick: %s\n", error.c_str());
        return 2;
    }
    int stopSignal = 0; // SIGTERM or SIGINT ended a headless run (as a quit does)
    if (opt.headless) {
        if (!opt.screenshots.empty()) eng::Log("screenshots need a window; none are taken headless");
        stopSignal = RunHeadless(opt, game);
    } else if (!RunWindowed(opt, game)) {
        if (!RunStops(opt, game)) {
            std::fputs("freekick: could not open a window (the log says why)\n"
                       "  (--headless with --seconds, --frames or a session that quits runs without one)\n",
                       stderr);
            return 1;
        }
        std::fputs("freekick: could not open a window; running headless\n", stderr);
        game.world->platform().headless = true;
        stopSignal = RunHeadless(opt, game);
    }
    if (summary) std::fputs(summary->Text(opt.logPath).c_str(), stdout);
    return stopSignal ? 128 + stopSignal : 0;
}
