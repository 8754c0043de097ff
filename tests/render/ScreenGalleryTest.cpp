// Every screen a player passes through, as screenshots at the two sizes the game
// is laid out for (540x960 and 1080x1920): the splash, the menu, player
// selection with the outfit editor open, mode and level selection, the match's
// first turn, the ball in flight, a goal, and the Duel and Keeper modes.  Kept
// under build/test-output/render as gallery-<screen>-<size>.png; each must be
// the right size and show a picture, not a flat fill.
#include "../e2e/RunGame.h"
#include "RenderFixture.h"
#include <array>
#include <cstdio>
#include <fstream>
#include <future>

namespace {

// The game with --offline and a null sound driver; `args` after those.
GameRun RunWindowed(std::vector<std::string> args) {
    args.insert(args.begin(), "--offline");
    return RunGame(args, {}, "ALSOFT_DRIVERS=null");
}

// The spread of brightness over a coarse grid of the picture (0 for a flat fill).
float Spread(const std::string& file, int& w, int& h) {
    std::vector<uint8_t> px;
    if (!eng::gl::ReadPng(file, w, h, px) || w <= 0 || h <= 0) return -1;
    float lo = 255, hi = 0;
    for (int y = 0; y < h; y += h / 24)
        for (int x = 0; x < w; x += w / 24) {
            const uint8_t* c = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo;
}

std::string Write(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
    return file;
}

struct Size { int w, h; std::string tag; };

// Pixels of the 540x960 layout scaled to the size (sessions speak in screen pixels).
std::string P(const Size& s, int x, int y) {
    const float k = float(s.w) / 540.f;
    return "[" + std::to_string(int(x * k)) + "," + std::to_string(int(y * k)) + "]";
}

// Writes the gallery for one size; returns what went wrong, empty when all went well.
std::string Gallery(const Size& s) {
    const std::string dir = rendertest::OutputDir(), g = dir + "/gallery-", sz = "-" + s.tag + ".png";
    const std::vector<std::string> screen{"--screen", s.tag, "--prefs", dir + "/gallery-prefs-" + s.tag + ".sqlite3"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), screen.begin(), screen.end());
        return args;
    };
    std::remove((dir + "/gallery-prefs-" + s.tag + ".sqlite3").c_str());
    std::string problems;
    // The menu's road: consent, menu, player selection with the shirt styles open, modes, levels.
    {
        const std::string session = Write(dir + "/gallery-menu-" + s.tag + ".jsonl",
            "{\"t\":1.0,\"call\":\"SplashScreenHandler.OnAcceptButton\"}\n"
            "{\"t\":7.5,\"click\":\"VehicleSelection_State\"}\n"
            "{\"t\":8.3,\"click\":\"Suiting_Click\"}\n"
            "{\"t\":8.8,\"click\":\"Shirt_Click\"}\n"
            "{\"t\":9.3,\"click\":\"Select_Shirt:1\"}\n"
            "{\"t\":10.3,\"click\":\"SelectVehicle\"}\n"
            "{\"t\":16.0,\"click\":\"SelectMode:0\"}\n");
        // (Mode selection opens under a loading overlay for its first 5 s.)
        const GameRun r = RunWindowed(with({"--seconds", "17.2", "--input", session, "--screenshot", "0.5:" + g + "splash" + sz,
                                    "--screenshot", "7:" + g + "menu" + sz, "--screenshot", "10:" + g + "player-outfit" + sz,
                                    "--screenshot", "15.7:" + g + "modes" + sz, "--screenshot", "17:" + g + "levels" + sz}));
        if (r.Output().find("could not open a window") != std::string::npos) return "skip";
        if (r.exitCode != 0) problems += "menu run failed:\n" + r.Output();
        if (r.Output().find("refused") != std::string::npos) problems += "a click was refused:\n" + r.Output();
    }
    // The match: the first turn, the ball in flight, and kicks across the goal until one scores
    // (the keeper is handed to the absent human player, so it stands); the goal's picture is the
    // one taken after the scoring kick.
    {
        const int kicks = 8;
        std::string text = "{\"t\":1.5,\"call\":\"GoalKeeperLevel.setGKControlByHuman\"}\n";
        std::vector<std::string> args = with({"--scene", "2.ShootWall", "--screenshot", "2.5:" + g + "first-turn" + sz,
                                              "--screenshot", "3.25:" + g + "flight" + sz});
        for (int k = 0; k < kicks; ++k) {
            const double t = 3.0 + 3.5 * k;
            text += "{\"t\":" + std::to_string(t - 0.1) + ",\"dump\":\"prefs\"}\n";
            text += "{\"t\":" + std::to_string(t) + ",\"swipe\":{\"from\":" + P(s, 270, 120) + ",\"to\":" +
                    P(s, 150 + 45 * k, k % 2 ? 440 : 380) + ",\"duration\":0.25}}\n";
            args.push_back("--screenshot");
            args.push_back(std::to_string(t + 1.3) + ":" + dir + "/gallery-kick" + std::to_string(k) + sz);
        }
        text += "{\"t\":" + std::to_string(3.0 + 3.5 * kicks) + ",\"quit\":true}\n";
        const std::string session = Write(dir + "/gallery-match-" + s.tag + ".jsonl", text);
        args.push_back("--input");
        args.push_back(session);
        const GameRun r = RunWindowed(args);
        if (r.exitCode != 0) problems += "match run failed:\n" + r.Output();
        int marker = -1, scoring = -1;
        for (const std::string& l : r.lines) {
            if (l.rfind("DUMP prefs", 0) == 0) ++marker;
            if (l == "GOallllllllllllllllllllll" && scoring < 0) scoring = marker;
        }
        if (scoring < 0) problems += "no kick scored\n";
        for (int k = 0; k < kicks; ++k) {
            const std::string f = dir + "/gallery-kick" + std::to_string(k) + sz;
            if (k == scoring) std::rename(f.c_str(), (g + "goal" + sz).c_str());
            else std::remove(f.c_str());
        }
    }
    for (const char* scene : {"Duel", "Keeper"}) {
        const GameRun r = RunWindowed(with({"--scene", scene, "--seconds", "4", "--screenshot", "3.5:" + g + scene + sz}));
        if (r.exitCode != 0) problems += std::string(scene) + " run failed:\n" + r.Output();
    }
    return problems;
}

TEST(ScreenGallery, EveryScreenAtBothSizes) {
    rendertest::UseOffscreenWithoutDisplay();
    const std::array<Size, 2> sizes{{{540, 960, "540x960"}, {1080, 1920, "1080x1920"}}};
    // Both sizes at once: each run is real time.
    std::vector<std::future<std::string>> runs;
    for (const Size& s : sizes) runs.push_back(std::async(std::launch::async, Gallery, s));
    std::vector<std::string> results;
    for (auto& r : runs) results.push_back(r.get());
    for (const auto& r : results)
        if (r == "skip") GTEST_SKIP() << "no GL window here";
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Size& s = sizes[i];
        EXPECT_EQ(results[i], "") << s.tag;
        struct Shot { const char* name; bool landscape; };
        const Shot shots[] = {{"splash", false}, {"menu", true},        {"player-outfit", true}, {"modes", true},
                              {"levels", true},  {"first-turn", false}, {"flight", false},       {"goal", false},
                              {"Duel", false},   {"Keeper", false}};
        for (const Shot& shot : shots) {
            int w = 0, h = 0;
            const std::string file = rendertest::OutputDir() + "/gallery-" + shot.name + "-" + s.tag + ".png";
            const float spread = Spread(file, w, h);
            ASSERT_GE(spread, 0) << "not written: " << file;
            EXPECT_EQ(w, shot.landscape ? s.h : s.w) << file;
            EXPECT_EQ(h, shot.landscape ? s.w : s.h) << file;
            EXPECT_GT(spread, 60) << "a flat picture: " << file;
        }
    }
}

} // namespace
