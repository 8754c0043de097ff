// The real game, headless and seeded, in the three mode scenes: the demo kicks
// by itself, a duel ends after ten kicks with its result, and a replay puts the
// ball through the recorded kick's positions.
#include "../e2e/RunGame.h"
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <array>
#include <cmath>

namespace {

// The kicks a run took: the keeper recorder logs one line per kick.
size_t Kicks(const GameRun& run) {
    size_t n = 0;
    for (auto& l : run.lines) n += l.rfind("Start Record time : ", 0) == 0;
    return n;
}

std::string UserSwipes(float from, float to, float every) {
    std::string s;
    for (float t = from; t < to; t += every)
        s += fmt::format(R"({{"t":{:.2f},"swipe":{{"from":[270,150],"to":[300,400],"duration":0.2}}}})", t) + "\n";
    return s;
}

using Pos = std::array<double, 3>;

Pos BallAt(const nlohmann::json& scene) {
    const nlohmann::json b = GameRun::Object(scene, "Ball");
    return {b["position"][0].get<double>(), b["position"][1].get<double>(), b["position"][2].get<double>()};
}

bool Same(const Pos& a, const Pos& b) {
    return std::abs(a[0] - b[0]) < 1e-3 && std::abs(a[1] - b[1]) < 1e-3 && std::abs(a[2] - b[2]) < 1e-3;
}

} // namespace

TEST(HeadlessRuns, DemoPlaysKickAfterKickByItself) {
    const GameRun run = RunGame({"--headless", "--scene", "Demo", "--seconds", "60", "--seed", "3", "--prefs", ":memory:"},
                                R"({"t":59,"dump":"scene"})" "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(Kicks(run), 10u);
    EXPECT_EQ(run.Dump("scene")["scene"], "Demo");
}

TEST(HeadlessRuns, DuelEndsAfterTenKicksWithItsResult) {
    const std::string session = UserSwipes(1, 110, 1.5f) + R"({"t":119,"dump":"scene"})" "\n"
                                R"({"t":119.5,"click":"OnClick_RestartGame"})" "\n" R"({"t":120.5,"dump":"scene"})" "\n";
    const GameRun run =
        RunGame({"--headless", "--scene", "Duel", "--seconds", "121", "--seed", "4", "--prefs", ":memory:"}, session);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Kicks(run), 10u);
    const nlohmann::json scene = run.Dump("scene");
    const nlohmann::json panel = GameRun::Object(scene, "PanelResult");
    const nlohmann::json result = GameRun::Object(scene, "TextResult");
    ASSERT_FALSE(panel.is_null());
    EXPECT_TRUE(panel["active"].get<bool>());
    const std::string text = result["text"];
    const int me = std::stoi(GameRun::Object(scene, "CountGoalMe")["text"].get<std::string>());
    const int ai = std::stoi(GameRun::Object(scene, "CountGoalAI")["text"].get<std::string>());
    EXPECT_EQ(text, me > ai ? "You Won" : me < ai ? "You Lose" : "Duel");
    EXPECT_GT(me + ai, 0);

    // The result panel's control starts a new duel.
    const nlohmann::json again = run.Dump("scene", 1);
    EXPECT_FALSE(GameRun::Object(again, "PanelResult")["active"].get<bool>());
    EXPECT_EQ(GameRun::Object(again, "CountGoalMe")["text"], "0");
    EXPECT_EQ(GameRun::Object(again, "CountGoalAI")["text"], "0");
    EXPECT_EQ(GameRun::Object(again, "CountTurn")["text"], "1");
}

TEST(HeadlessRuns, ReplayPutsTheBallThroughTheRecordedPositions) {
    // The user kicks at 1 s; the replay is asked for right after the goal (it follows the
    // hand-over to the next turn), and every frame is dumped.
    std::string session = UserSwipes(1, 1.1f, 1);
    for (int f = 55; f < 450; ++f) session += fmt::format(R"({{"f":{},"dump":"scene"}})", f) + "\n";
    session += R"({"f":128,"call":"RecordDebug.Replay"})" "\n";
    const GameRun run =
        RunGame({"--headless", "--scene", "Duel", "--seconds", "7.5", "--seed", "4", "--prefs", ":memory:"}, session);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Ball positions per frame, split at the replay's placement (the first placement after frame 55).
    std::vector<Pos> before, after;
    bool placed = false;
    for (auto& l : run.lines) {
        if (l.rfind("DUMP scene ", 0) == 0) (placed ? after : before).push_back(BallAt(nlohmann::json::parse(l.substr(11))));
        else if (!before.empty() && l.find("Reset Ball Pos") != std::string::npos) placed = true;
    }
    ASSERT_TRUE(placed);
    // The recorded flight: every moving frame from the kick until the ball reaches z = -3.
    std::vector<Pos> flight;
    for (size_t i = 1; i < before.size(); ++i) {
        if (Same(before[i], before[i - 1])) continue;
        flight.push_back(before[i]);
        if (before[i][2] >= -3) break;
    }
    ASSERT_GT(flight.size(), 30u);
    size_t start = 0;
    while (start < after.size() && !Same(after[start], flight[0])) ++start;
    ASSERT_LT(start, after.size()) << "the replay never reached the kick's first frame";
    for (size_t i = 0; i < flight.size(); ++i) {
        ASSERT_LT(start + i, after.size());
        EXPECT_TRUE(Same(after[start + i], flight[i])) << "frame " << i;
    }
}
