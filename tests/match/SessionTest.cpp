// Whole kicks in the match scene: a scripted swipe gives a goal, another a miss,
// in-process and through the headless game with a session file.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "match/GoalDetermine.h"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using eng::Vec2;

namespace {

struct Outcome {
    int decisions = 0;
    bool goal = false;
};

// The pointer, one position per frame after the press: up from below the ball,
// then, for the goal, on to the right and a little up (steering to the far corner,
// away from the keeper); for the miss, straight up far to the right of the ball.
std::vector<Vec2> GoalSwipe(Vec2 ball) {
    std::vector<Vec2> p;
    for (int i = 1; i <= 6; ++i) p.push_back({ball.x, ball.y - 100 + 250.0f * float(i) / 6});
    for (int i = 1; i <= 6; ++i) p.push_back({ball.x + 24.0f * float(i), ball.y + 150 + 6.0f * float(i)});
    return p;
}
std::vector<Vec2> MissSwipe(Vec2 ball) {
    std::vector<Vec2> p;
    for (int i = 1; i <= 6; ++i) p.push_back({ball.x + 260.0f * float(i) / 6, ball.y - 100 + 250.0f * float(i) / 6});
    return p;
}

Outcome Kick(MatchWorld& m, Vec2 press, const std::vector<Vec2>& moves) {
    Outcome o;
    auto id = GoalDetermine::EventFinishShoot.Add(nullptr, [&](bool g, Area) { ++o.decisions; o.goal = g; });
    m.Down(press);
    m.Frames(1);
    for (Vec2 p : moves) {
        m.Move(p);
        m.Frames(1);
    }
    m.Up();
    m.RunUntil([&] { return o.decisions > 0; }, 6);
    m.Frames(30);
    GoalDetermine::EventFinishShoot.Remove(id);
    return o;
}

TEST(Session, ASwipeFarRightMissesAndASwipeSteeredToTheCornerScores) {
    MatchWorld m(7);
    m.Frames(30);
    const Vec2 ball = m.BallOnScreen();
    const Outcome miss = Kick(m, {ball.x, ball.y - 100}, MissSwipe(ball));
    EXPECT_EQ(miss.decisions, 1);
    EXPECT_FALSE(miss.goal);
    EXPECT_EQ(m.Count("GOallllllllllllllllllllll"), 0u);
    ASSERT_TRUE(m.RunUntil([&] { return m.Count("Reset Ball Pos") == 2; }, 3));
    m.Frames(30);
    const Vec2 again = m.BallOnScreen(); // the same spot: this level keeps it
    EXPECT_NEAR(again.x, ball.x, 1);
    const Outcome goal = Kick(m, {again.x, again.y - 100}, GoalSwipe(again));
    EXPECT_EQ(goal.decisions, 1);
    EXPECT_TRUE(goal.goal);
    EXPECT_EQ(m.Count("GOallllllllllllllllllllll"), 1u);
}

// ---- through the game binary ----

std::vector<std::string> RunFreekick(const std::string& args, const std::string& session) {
    char path[] = "/tmp/fk_match_sessionXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    { std::ofstream(path) << session; }
    const std::string cmd = std::string(FK_FREEKICK_BIN) + " " + args + " --input " + path + " 2>&1";
    std::vector<std::string> lines;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[8192];
        while (fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        pclose(p);
    }
    unlink(path);
    return lines;
}

TEST(Session, TheHeadlessGameScoresAndMissesFromASessionFile) {
    // Where the ball lies with this seed, from the same scene built here.
    Vec2 ball;
    std::string firstReset;
    {
        MatchWorld m(11);
        m.Frames(60);
        ball = m.BallOnScreen();
        for (auto& l : m.log) if (l.find("Reset Ball Pos") != std::string::npos) { firstReset = l; break; }
    }
    // Each pointer line half a frame into the frame it belongs to (60 fps).
    std::string session;
    auto kick = [&](double t0, const std::vector<Vec2>& moves) {
        session += fmt::format("{{\"t\":{:.4f},\"pointer\":\"down\",\"x\":{},\"y\":{}}}\n", t0, ball.x, ball.y - 100);
        for (size_t i = 0; i < moves.size(); ++i)
            session += fmt::format("{{\"t\":{:.4f},\"pointer\":\"move\",\"x\":{},\"y\":{}}}\n",
                                   t0 + double(i + 1) / 60, moves[i].x, moves[i].y);
        session += fmt::format("{{\"t\":{:.4f},\"pointer\":\"up\"}}\n", t0 + double(moves.size() + 1) / 60);
    };
    kick(1.0 + 0.5 / 60, MissSwipe(ball));
    kick(5.0 + 0.5 / 60, GoalSwipe(ball));
    const auto lines = RunFreekick("--headless --seed 11 --scene 2.ShootWall --seconds 10", session);
    std::vector<std::string> story;
    for (auto& l : lines) {
        if (l.find("Reset Ball Pos") != std::string::npos) story.push_back(l == firstReset ? "first" : "reset");
        if (l == "GOallllllllllllllllllllll") story.push_back("goal");
    }
    // The first placement, the miss, the same spot again, the goal (which wins the first
    // level: the flow takes over from there).
    ASSERT_GE(story.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + 3),
              (std::vector<std::string>{"first", "first", "goal"}));
    // Twice the same run: the same log.
    EXPECT_EQ(RunFreekick("--headless --seed 11 --scene 2.ShootWall --seconds 10", session), lines);
}

} // namespace
