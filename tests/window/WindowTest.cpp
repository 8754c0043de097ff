// The windowed front: --has-window tells the truth, a run without a window never
// spins forever, and a session plays the same way headless and in a window (the
// full-screen ad's overlay included).  Windows here are SDL's off-screen ones.
#include "../e2e/RunGame.h"
#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>

namespace {
// No display of any kind: what a CI machine or an ssh session without X gives.
const std::string kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
// Bounds a run that would otherwise never end.
const std::string kBounded = " timeout 60";
} // namespace

struct Display { const char* name; std::string env; int exitCode; }; // 0: a window can be opened

class WindowQuery : public ::testing::TestWithParam<Display> {};

TEST_P(WindowQuery, HasWindowTellsTheTruth) {
    const Display& d = GetParam();
    const GameRun run = RunGame({"--has-window"}, {}, d.env + kBounded);
    if (d.exitCode == 0 && run.exitCode == 1 && run.err.find("invisible") == std::string::npos)
        GTEST_SKIP() << "SDL's off-screen GL is not available here: " << run.err;
    EXPECT_EQ(run.exitCode, d.exitCode) << run.err;
    if (d.exitCode != 0) {
        EXPECT_NE(run.err.find("freekick: no window"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowQuery, ::testing::Values(
    Display{"none", kNoDisplay, 1},
    Display{"stale", "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4711", 1},
    Display{"dummy_driver", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy", 1},
    Display{"offscreen_asked_for", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", 0}),
    [](const auto& i) { return std::string(i.param.name); });

// Without a window a run that stops by itself goes on headless; one that would wait
// for the window to close says so and ends.
struct NoWindowRun { const char* name; std::vector<std::string> args; int exitCode; const char* says; };

class NoWindow : public ::testing::TestWithParam<NoWindowRun> {};

TEST_P(NoWindow, RunsHeadlessOrEndsWithAMessage) {
    const NoWindowRun& c = GetParam();
    const GameRun run = RunGame(c.args, {}, kNoDisplay + kBounded);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, NoWindow, ::testing::Values(
    NoWindowRun{"no_stop", {"--prefs", ":memory:"}, 1, "--headless with --seconds"},
    NoWindowRun{"frames", {"--prefs", ":memory:", "--frames", "5"}, 0, "running headless"},
    NoWindowRun{"seconds", {"--prefs", ":memory:", "--seconds", "0.2"}, 0, "running headless"}),
    [](const auto& i) { return std::string(i.param.name); });

// A session that presses a menu control while a long full-screen ad is shown: the ad's
// panel takes the press, headless exactly as in the window.
TEST(WindowFront, AdOverlayTakesPressesHeadlessAsInTheWindow) {
    const std::string ads = TempPath("ads.json");
    std::ofstream(ads) << R"({"watchTime": 30})";
    const std::string session = R"({"t":1.0,"click":"OnAcceptButton"}
{"t":3.0,"call":"AdmobAdsManager.LoadInterstitial"}
{"t":5.0,"call":"AdmobAdsManager.ShowInterstitial"}
{"t":6.5,"click":"VehicleSelection_State"}
{"t":8.0,"dump":"scene"}
{"t":8.5,"quit":true}
)";
    const std::vector<std::string> args = {"--prefs", ":memory:", "--ads", ads};
    std::vector<std::string> headlessArgs = args;
    headlessArgs.push_back("--headless");
    const GameRun headless = RunGame(headlessArgs, session);
    const GameRun windowed = RunGame(args, session, "-u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null");
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
    if (windowed.err.find("could not open a window") != std::string::npos) GTEST_SKIP() << "no GL window here";
    auto shown = [](const GameRun& r) {
        std::vector<std::pair<std::string, bool>> objects;
        const nlohmann::json dump = r.Dump("scene");
        for (auto& o : dump["objects"]) objects.emplace_back(o["name"], o["active"]);
        return objects;
    };
    const auto h = shown(headless);
    EXPECT_EQ(h, shown(windowed));
    EXPECT_EQ(GameRun::Object(headless.Dump("scene"), "AdOverlayPanel")["active"], true);
    EXPECT_EQ(GameRun::Object(headless.Dump("scene"), "SelectVehicle")["active"], false) << "the press went past the ad";
}

// A screenshot that the run ends before is reported so; one at a device (a node of the
// test's own, never a real one such as /dev/full) is refused before the start: it would
// be replaced by a file.
TEST(WindowFront, ScreenshotsThatAreNotWrittenSaySo) {
    const std::string fine = TempPath("fine.png");
    std::filesystem::remove(fine);
    const std::string device = TempPath("full");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        const GameRun refused = RunGame({"--prefs", ":memory:", "--seconds", "1", "--screenshot", "0.1:" + device});
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_NE(refused.err.find("is a device"), std::string::npos) << refused.err;
        EXPECT_EQ(std::filesystem::symlink_status(device).type(), std::filesystem::file_type::character);
    }
    const GameRun run = RunGame({"--prefs", ":memory:", "--scene", "MainMenu", "--screenshot", "0.1:" + fine,
                                 "--screenshot", "5:" + TempPath("late.png")},
                                "{\"t\":0.5,\"quit\":true}\n", "-u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null");
    if (run.err.find("could not open a window") != std::string::npos) GTEST_SKIP() << "no GL window here";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bool notTaken = false;
    for (auto& l : run.lines)
        notTaken = notTaken || (l.rfind("screenshot not taken", 0) == 0 && l.find("late.png") != std::string::npos);
    EXPECT_TRUE(notTaken);
    EXPECT_TRUE(run.Has("screenshot written: " + fine));
    EXPECT_TRUE(std::filesystem::file_size(fine) > 100);
}
