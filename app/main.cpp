// freekick: the game's command line.  Headless or in a window, the same world
// runs the same scenes; see README.md for the flags and scripted sessions.
#include "app/CommandLine.h"
#include "app/Game.h"
#include <cstdio>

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
    if (opt.hasWindowQuery) return HasWindowFront() ? 0 : 1;

    if (!opt.headless && !HasWindowFront()) {
        std::fputs("freekick: this build has no window yet; running headless\n", stderr);
        opt.headless = true;
    }
    Game game;
    if (!CreateGame(opt, game, error)) {
        std::fprintf(stderr, "freekick: %s\n", error.c_str());
        return 2;
    }
    if (opt.headless && !opt.seconds && !opt.frames && !game.session->hasQuit()) {
        std::fputs("freekick: a headless run needs --seconds, --frames or a session that quits\n", stderr);
        return 2;
    }
    if (!StartGame(opt, game, error)) {
        std::fprintf(stderr, "freekick: %s\n", error.c_str());
        return 2;
    }
    if (opt.headless) {
        if (!opt.screenshots.empty()) eng::Log("screenshots need a window; none are taken headless");
        RunHeadless(opt, game);
    } else if (!RunWindowed(opt, game)) {
        std::fputs("freekick: could not open a window; running headless\n", stderr);
        RunHeadless(opt, game);
    }
    return 0;
}
