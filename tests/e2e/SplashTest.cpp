// The first scene end to end: consent once, the splash, the menu 5 s later.
#include "RunGame.h"
#include <gtest/gtest.h>

namespace {
// The seconds become a decimal string, so 9 is passed as "9.000000".
std::vector<std::string> Headless(const std::string& prefs, double seconds) {
    return {"--headless", "--prefs", prefs, "--seconds", std::to_string(seconds)};
}
} // namespace

// Both runs share one preferences file, so the second start finds what the first one stored.
// TempPath empties the folder only at its first call in the process, which comes before either
// run.
TEST(Splash, FirstStartAsksForConsentThenLoadsTheMenuFiveSecondsAfterAccepting) {
    const std::string prefs = TempPath("prefs.sqlite3");
    // Accepting at 3.0 puts the menu at 8.0; the dumps at 7.9 and 8.1 lie on either side of it,
    // and the run lasts until 9.
    const GameRun first = RunGame(Headless(prefs, 9),
        R"({"t":0.5,"dump":"scene"}
{"t":3.0,"dump":"scene"}
{"t":3.0,"click":"OnAcceptButton"}
{"t":7.9,"dump":"scene"}
{"t":8.1,"dump":"scene"}
{"t":8.1,"dump":"prefs"}
{"t":3.5,"dump":"prefs"}
)");
    // (the last line is due before the one above it: lines run when due, not in file order)
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Dumps are numbered by kind in the order they were printed: scenes 0 to 3 are those of 0.5,
    // 3.0, 7.9 and 8.1 s.
    const auto waiting = first.Dump("scene", 0);
    EXPECT_EQ(waiting["scene"], "Splash");
    EXPECT_TRUE(GameRun::Object(waiting, "PrivacyPolicy_Panel")["active"]);
    EXPECT_FALSE(GameRun::Object(waiting, "SplashScreen")["active"]);
    // Nothing moves on while the consent waits.
    EXPECT_EQ(first.Dump("scene", 1)["scene"], "Splash");
    // The dump and the click are both due at 3.0, and the dump stands first in the file, so it
    // still shows the panel.
    EXPECT_TRUE(GameRun::Object(first.Dump("scene", 1), "PrivacyPolicy_Panel")["active"]);
    // Prefs dump 0 is the one due at 3.5, so the count must be stored soon after accepting, well
    // before the menu loads.
    EXPECT_EQ(first.Dump("prefs", 0)["SplashCount"], 1);
    const auto splash = first.Dump("scene", 2);
    EXPECT_EQ(splash["scene"], "Splash");
    EXPECT_TRUE(GameRun::Object(splash, "SplashScreen")["active"]);
    EXPECT_FALSE(GameRun::Object(splash, "PrivacyPolicy_Panel")["active"]);
    EXPECT_EQ(first.Dump("scene", 3)["scene"], "MainMenu");
    EXPECT_TRUE(first.Has("Enter ho gaya"));

    // With consent already stored the five seconds run from the start, so 4.9 and 5.1 lie on
    // either side of the change.
    const GameRun second = RunGame(Headless(prefs, 6),
        R"({"t":0.1,"dump":"scene"}
{"t":4.9,"dump":"scene"}
{"t":5.1,"dump":"scene"}
{"t":5.1,"dump":"prefs"}
)");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(GameRun::Object(second.Dump("scene", 0), "PrivacyPolicy_Panel")["active"]);
    EXPECT_TRUE(GameRun::Object(second.Dump("scene", 0), "SplashScreen")["active"]);
    EXPECT_EQ(second.Dump("scene", 1)["scene"], "Splash");
    EXPECT_EQ(second.Dump("scene", 2)["scene"], "MainMenu");
    EXPECT_EQ(second.Dump("prefs")["SplashCount"], 1);
}

TEST(Splash, PolicyLinkOpensThePageWithoutAccepting) {
    const std::string prefs = TempPath("prefs.sqlite3");
    const GameRun run = RunGame(Headless(prefs, 7),
        R"({"t":1.0,"click":"PrivacyPolicy"}
{"t":6.5,"dump":"scene"}
{"t":6.5,"dump":"prefs"}
)");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bool opened = false;
    for (auto& l : run.lines) opened |= l.rfind("OpenURL: https://", 0) == 0;
    EXPECT_TRUE(opened);
    EXPECT_EQ(run.Dump("scene")["scene"], "Splash");
    EXPECT_TRUE(GameRun::Object(run.Dump("scene"), "PrivacyPolicy_Panel")["active"]);
    EXPECT_FALSE(run.Dump("prefs").contains("SplashCount"));
}
