// The headless demo as ./play.sh runs it without a display: the game's own lines go to
// the log file untouched, and a person reads a few lines of what happened.
#include "RunGame.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

TEST(Demo, TheLogGoesToItsFileAndTheSummarySaysWhatHappened) {
    const std::string log = TempPath("demo.log");
    const GameRun run = RunGame({"--headless", "--input", std::string(FK_SOURCE_DIR) + "/app/demo.jsonl", "--prefs",
                                 ":memory:", "--log", log, "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The demo wins level 0 with its first goal: 500 coins from nothing.
    ASSERT_EQ(run.lines.size(), 3u) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.lines[0], "summary: 75 s played: 6 kicks, 1 goal, level won");
    EXPECT_EQ(run.lines[1], "summary: coins 500 (+500 this run)");
    EXPECT_EQ(run.lines[2], "summary: the game's log is in " + log);
    // The debug lines themselves are as the game writes them, in the file.
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Enter ho gaya\n"), std::string::npos);
    EXPECT_NE(text.find("\nDUMP prefs {\"Coins\":500,"), std::string::npos);
    EXPECT_EQ(text.find("summary:"), std::string::npos);
}

TEST(Demo, WithoutALogFileTheSummarySaysTheLogWentToStandardOutput) {
    const GameRun run = RunGame({"--headless", "--scene", "MainMenu", "--frames", "3", "--prefs", ":memory:",
                                 "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_GE(run.lines.size(), 3u);
    const size_t n = run.lines.size();
    EXPECT_EQ(run.lines[n - 3], "summary: 0 s played: 0 kicks, 0 goals, no level won");
    EXPECT_EQ(run.lines[n - 2], "summary: coins 0 (+0 this run)");
    EXPECT_EQ(run.lines[n - 1], "summary: the game's log went to standard output");
}
