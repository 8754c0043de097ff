// A kick as a player sees it, frame by frame: screenshots of the match at 30 frames
// a second from the moment the finger goes down to 0.3 s after the ball has left, at
// the two sizes the game is laid out for.  Kept under build/test-output/figures as
// kick-<size>-<nn>.png (nn counts frames from touch-down) for people to look at; each
// must be written at the right size and show a picture.  The burst is taken by the
// game itself:
//
//   freekick --scene 2.ShootWall --fps 30 --screen WxH --prefs :memory: --offline
//            --input kick-WxH.jsonl --screenshot T:FILE ...
//
// (the session and the full command are written beside the pictures).
#include "../e2e/RunGame.h"
#include "engine/render/gl/GLTextures.h"
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <future>

namespace {

std::string OutputDir() {
    std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/figures";
    std::filesystem::create_directories(dir);
    return dir;
}

struct Size { int w, h; };

constexpr double kDown = 2.0;   // s: the finger goes down below the ball
constexpr int kShots = 16;      // at 30 a second: the swipe launches within 0.2 s
constexpr double kFrame = 1.0 / 30;

std::string Shot(const Size& s, int i) { return fmt::format("{}/kick-{}x{}-{:02}.png", OutputDir(), s.w, s.h, i); }

// Writes the burst for one size; what went wrong, empty when all went well, "skip" without GL.
std::string Burst(const Size& s) {
    const std::string tag = fmt::format("{}x{}", s.w, s.h);
    const float k = float(s.w) / 540.0f; // the session speaks in this screen's pixels
    const std::string session = OutputDir() + "/kick-" + tag + ".jsonl";
    std::ofstream(session) << fmt::format(
        "{{\"t\":1.5,\"call\":\"GoalKeeperLevel.setGKControlByHuman\"}}\n"
        "{{\"t\":{},\"swipe\":{{\"from\":[{},{}],\"to\":[{},{}],\"duration\":0.25}}}}\n"
        "{{\"t\":{},\"quit\":true}}\n",
        kDown, int(270 * k), int(120 * k), int(240 * k), int(440 * k), kDown + kShots * kFrame + 0.3);
    std::vector<std::string> args{"--scene", "2.ShootWall", "--fps", "30", "--screen", tag, "--prefs", ":memory:",
                                  "--offline", "--input", session};
    for (int i = 0; i < kShots; ++i) {
        std::remove(Shot(s, i).c_str());
        args.push_back("--screenshot");
        args.push_back(fmt::format("{:.4f}:{}", kDown + i * kFrame, Shot(s, i)));
    }
    std::ofstream(OutputDir() + "/kick-" + tag + ".command") << fmt::format("{} {}\n", FK_FREEKICK_BIN, fmt::join(args, " "));
    const GameRun r = RunGame(args, {}, "ALSOFT_DRIVERS=null");
    if (r.Output().find("could not open a window") != std::string::npos) return "skip";
    if (r.exitCode != 0) return "the run failed:\n" + r.Output();
    return {};
}

TEST(KickBurst, FromTouchDownToAfterTheLaunchAtBothSizes) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::array<Size, 2> sizes{{{540, 960}, {1080, 1920}}};
    std::vector<std::future<std::string>> runs;
    for (const Size& s : sizes) runs.push_back(std::async(std::launch::async, Burst, s));
    std::vector<std::string> results;
    for (auto& r : runs) results.push_back(r.get());
    for (const auto& r : results)
        if (r == "skip") GTEST_SKIP() << "no GL window here";
    for (size_t n = 0; n < sizes.size(); ++n) {
        const Size& s = sizes[n];
        EXPECT_EQ(results[n], "") << s.w << "x" << s.h;
        for (int i = 0; i < kShots; ++i) {
            int w = 0, h = 0;
            std::vector<uint8_t> px;
            ASSERT_TRUE(eng::gl::ReadPng(Shot(s, i), w, h, px)) << "not written: " << Shot(s, i);
            EXPECT_EQ(w, s.w);
            EXPECT_EQ(h, s.h);
            // Not a flat fill: the pitch, the figures and the stands differ in brightness.
            int lo = 255, hi = 0;
            for (int y = 0; y < h; y += h / 16)
                for (int x = 0; x < w; x += w / 16) {
                    const uint8_t* c = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    const int l = (3 * c[0] + 6 * c[1] + c[2]) / 10;
                    lo = std::min(lo, l);
                    hi = std::max(hi, l);
                }
            EXPECT_GT(hi - lo, 60) << Shot(s, i);
        }
    }
}

} // namespace
