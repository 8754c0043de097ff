// The windowed game as a player sees it: the game runs in a real window
// (SDL's offscreen driver without a display), takes screenshots at known
// moments, and each is checked for what must be on it.  The screenshots are
// kept under build/test-output/render.  Without GL the checks skip.
#include "../e2e/RunGame.h"
#include "RenderFixture.h"
#include <nlohmann/json.hpp>
#include <array>
#include <cstdio>
#include <fstream>

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // RGBA, top row first
    eng::Vec3 at(int x, int yFromBottom) const {
        const size_t i = (size_t(h - 1 - yFromBottom) * size_t(w) + size_t(x)) * 4;
        return {float(px[i]), float(px[i + 1]), float(px[i + 2])};
    }
    eng::Vec3 Average(int x0, int y0, int x1, int y1) const {
        eng::Vec3 s(0);
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x, ++n) s += at(x, y);
        return n ? s / float(n) : s;
    }
};

float Lum(const eng::Vec3& c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

// Runs the game windowed with `args` and a null sound driver.
GameRun RunWindowed(const std::vector<std::string>& args) {
    rendertest::UseOffscreenWithoutDisplay();
    return RunGame(args, {}, "ALSOFT_DRIVERS=null");
}

// Every scene dump of a run, in order.
std::vector<nlohmann::json> SceneDumps(const GameRun& r) {
    std::vector<nlohmann::json> dumps;
    for (const std::string& l : r.lines)
        if (l.rfind("DUMP scene ", 0) == 0) dumps.push_back(nlohmann::json::parse(l.substr(11), nullptr, false));
    return dumps;
}

std::string WriteSession(const std::string& name, const std::string& text) {
    const std::string file = rendertest::OutputDir() + "/" + name + ".jsonl";
    std::ofstream(file) << text;
    return file;
}

bool LoadShot(const std::string& file, Shot& s) { return eng::gl::ReadPng(file, s.w, s.h, s.px); }

// A readable label: strong light-dark contrast in a small box around `p`.
bool HasLabelAt(const Shot& s, eng::Vec2 p, int hw, int hh) {
    float lo = 255, hi = 0;
    for (int y = int(p.y) - hh; y <= int(p.y) + hh; ++y)
        for (int x = int(p.x) - hw; x <= int(p.x) + hw; ++x) {
            if (x < 0 || y < 0 || x >= s.w || y >= s.h) continue;
            float l = Lum(s.at(x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo > 90;
}

std::string PrefsFile(const std::string& tag) { return rendertest::OutputDir() + "/prefs-" + tag + ".sqlite3"; }

TEST(GameScreens, SplashAndMenuAreDrawnAndReadable) {
    const std::string dir = rendertest::OutputDir();
    for (const char* size : {"540x960", "1080x1920"}) {
        const std::string tag = size;
        std::remove((dir + "/prefs-" + tag + ".sqlite3").c_str());
        const std::string session = WriteSession("menu-" + tag,
            "{\"t\":1.0,\"call\":\"SplashScreenHandler.OnAcceptButton\"}\n"
            "{\"t\":7.9,\"dump\":\"scene\"}\n");
        const GameRun r = RunWindowed({"--seconds", "8.2", "--screen", tag, "--prefs", PrefsFile(tag), "--input", session,
                               "--screenshot", "0.5:" + dir + "/splash-" + tag + ".png", "--screenshot",
                               "8:" + dir + "/menu-" + tag + ".png"});
        if (r.Output().find("could not open a window") != std::string::npos) GTEST_SKIP() << "no GL window here";
        ASSERT_EQ(r.exitCode, 0) << r.Output();

        Shot splash, menu;
        ASSERT_TRUE(LoadShot(dir + "/splash-" + tag + ".png", splash)) << r.Output();
        ASSERT_TRUE(LoadShot(dir + "/menu-" + tag + ".png", menu)) << r.Output();
        // Portrait splash at the --screen size, landscape menu with the sides swapped.
        const int W = std::stoi(tag.substr(0, tag.find('x'))), H = std::stoi(tag.substr(tag.find('x') + 1));
        EXPECT_EQ(splash.w, W);
        EXPECT_EQ(splash.h, H);
        EXPECT_EQ(menu.w, H);
        EXPECT_EQ(menu.h, W);
        // The splash title is drawn (bright text in the middle band).
        EXPECT_TRUE(HasLabelAt(splash, {W / 2.f, H * 0.6f}, W / 3, H / 20)) << tag;

        // Every visible text of the menu is drawn where the scene has it.
        const std::vector<nlohmann::json> dumps = SceneDumps(r);
        ASSERT_FALSE(dumps.empty()) << r.Output();
        const auto& dump = dumps.back();
        int texts = 0, readable = 0;
        for (const auto& o : dump["objects"]) {
            if (!o.value("active", false) || !o.contains("text") || o["text"].get<std::string>().empty()) continue;
            ++texts;
            eng::Vec2 p(o["position"][0].get<float>(), o["position"][1].get<float>());
            if (HasLabelAt(menu, p, int(menu.w * 0.04f), int(menu.h * 0.03f))) ++readable;
        }
        EXPECT_GT(texts, 0) << tag;
        EXPECT_EQ(readable, texts) << tag << ": some texts of the menu are not drawn where they should be";
    }
}

TEST(GameScreens, MatchAtItsFirstTurnLooksLikeFootball) {
    const std::string dir = rendertest::OutputDir();
    std::remove((dir + "/prefs-match.sqlite3").c_str());
    const GameRun r = RunWindowed({"--scene", "2.ShootWall", "--seconds", "8.5", "--prefs", PrefsFile("match"), "--screenshot",
                           "8:" + dir + "/match.png"});
    if (r.exitCode == 2 && r.Output().find("unknown scene") != std::string::npos) GTEST_SKIP() << "no match scene in this build";
    if (r.Output().find("could not open a window") != std::string::npos) GTEST_SKIP() << "no GL window here";
    ASSERT_EQ(r.exitCode, 0) << r.Output();
    Shot s;
    ASSERT_TRUE(LoadShot(dir + "/match.png", s)) << r.Output();
    EXPECT_LT(s.w, s.h) << "the match is portrait";

    // Pitch green across the lower part.
    eng::Vec3 low = s.Average(0, 0, s.w, s.h / 5);
    EXPECT_TRUE(low.y > low.x * 1.2f && low.y > low.z * 1.2f) << low.x << " " << low.y << " " << low.z;

    // The goal's posts: vertical runs of white near the centre of the screen.
    std::vector<int> postColumns;
    int postBottom = s.h;
    for (int x = s.w / 10; x < s.w * 9 / 10; ++x) {
        int run = 0, best = 0, bestEnd = 0;
        for (int y = s.h / 4; y < s.h * 9 / 10; ++y) {
            eng::Vec3 c = s.at(x, y);
            run = (c.x > 185 && c.y > 185 && c.z > 185) ? run + 1 : 0;
            if (run > best) { best = run; bestEnd = y; }
        }
        if (best > s.h / 40) {
            if (postColumns.empty() || x - postColumns.back() > 3) postColumns.push_back(x);
            postBottom = std::min(postBottom, bestEnd - best);
        }
    }
    ASSERT_GE(postColumns.size(), 2u) << "no goal posts found";
    // The left post's outer edge is not a step: between the white post and what lies behind
    // it there are pixels of values in between (its soft edge), on most rows of the post.
    {
        const int x0 = postColumns.front();
        int rows = 0, soft = 0;
        for (int y = postBottom + 4; y < s.h * 9 / 10; ++y) {
            if (Lum(s.at(x0, y)) < 190) continue;
            const float white = Lum(s.at(x0, y)), behind = Lum(s.at(std::max(0, x0 - 4), y));
            if (white - behind < 60) continue; // the post against something as light as it
            ++rows;
            for (int x = x0 - 3; x < x0; ++x) {
                const float l = Lum(s.at(std::max(0, x), y));
                if (l > behind + 0.15f * (white - behind) && l < white - 0.15f * (white - behind)) { ++soft; break; }
            }
        }
        EXPECT_GT(rows, 10) << "the left post's edge was not found";
        EXPECT_GT(soft * 10, rows * 7) << soft << " of " << rows << " rows of the post's edge are stepped";
    }
    const int goalCentre = (postColumns.front() + postColumns.back()) / 2;
    EXPECT_NEAR(goalCentre, s.w / 2, s.w / 5);
    EXPECT_GT(postColumns.back() - postColumns.front(), s.w / 8);

    // The ball below the goal: bright and dark panels together, near the middle.
    bool ball = false;
    for (int y = 0; y < postBottom && !ball; y += 2)
        for (int x = s.w / 4; x < s.w * 3 / 4 && !ball; x += 2) {
            if (Lum(s.at(x, y)) > 45) continue;
            for (int dy = -12; dy <= 12; ++dy)
                for (int dx = -12; dx <= 12; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < s.w && yy < s.h && Lum(s.at(xx, yy)) > 200) ball = true;
                }
        }
    EXPECT_TRUE(ball) << "no ball found below the goal";
}

} // namespace
