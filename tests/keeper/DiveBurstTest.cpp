// Screenshot bursts of the keeper's dive, to the left and to the right, from the
// computer's kick to the getting up, at the two sizes the game is laid out for.  Kept
// as test outputs under build/test-output/keeper as dive-<side>-<size>-<nn>.png (one
// every 0.15 s from 2.4 s into the "Demo" scene); each must be there at its size.
// Written with: ctest --preset debug -R keeper.DiveBurst
#include "engine/render/gl/GLTextures.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

std::string OutputDir() {
    const std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/keeper";
    std::filesystem::create_directories(dir);
    return dir;
}

constexpr int kShots = 15;
constexpr double kFirst = 2.4, kEvery = 0.15;  // s into the scene

} // namespace

TEST(DiveBurst, LeftAndRightToTheGetUpAtBothSizes) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string dir = OutputDir();
    struct Size { int w, h; };
    for (const Size s : {Size{540, 960}, Size{1080, 1920}})
        for (const int side : {0, 1}) {
            const std::string tag = fmt::format("{}-{}x{}", side == 0 ? "left" : "right", s.w, s.h);
            SCOPED_TRACE(tag);
            // The computer kicks towards one side, near the post (the tester's panel calls).
            const std::string session = dir + "/dive-" + tag + ".jsonl";
            std::ofstream(session) << fmt::format(
                "{{\"t\":0.2,\"call\":\"ShootAIDebug.onValueChanged_PopupShootDirection\",\"arg\":{}}}\n"
                "{{\"t\":0.2,\"call\":\"ShootAIDebug.onChange_Difficulty\",\"arg\":0.8}}\n", side);
            std::string cmd = fmt::format("ALSOFT_DRIVERS=null {} --offline --scene Demo --seed 3 --screen {}x{} --seconds {} --input {}",
                                          FK_FREEKICK_BIN, s.w, s.h, kFirst + kEvery * kShots + 0.2, session);
            for (int i = 0; i < kShots; ++i)
                cmd += fmt::format(" --screenshot {:.2f}:{}/dive-{}-{:02d}.png", kFirst + kEvery * i, dir, tag, i);
            const int st = std::system((cmd + " > /dev/null 2>&1").c_str());
            ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
            for (int i = 0; i < kShots; ++i) {
                const std::string file = fmt::format("{}/dive-{}-{:02d}.png", dir, tag, i);
                int w = 0, h = 0;
                std::vector<uint8_t> px;
                ASSERT_TRUE(eng::gl::ReadPng(file, w, h, px)) << file;
                EXPECT_EQ(w, s.w);
                EXPECT_EQ(h, s.h);
            }
        }
}
