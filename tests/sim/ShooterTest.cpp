// The person-like shooter: its kicks cross the goal line around a spot a third inside a
// post with the aim error of its shooting level and bend towards that side; it plays
// through the same runs, seeds and checkpoints as the computer's.  And the Free Kick
// levels' chance of a win from a run's cells.
#include "match/ShootAI.h"
#include "tools/sim/Executor.h"
#include "tools/sim/FreeKick.h"
#include "tools/sim/PlayerShooter.h"
#include "tools/sim/Simulator.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(PlayerShooter, CrossesAroundItsAimWithItsSpreadAndBendsTowardsIt) {
    sim::Tables t = sim::GameTables();
    t.shooterModel = sim::Shooter::Player;
    EXPECT_NE(t.Fingerprint(), sim::GameTables().Fingerprint()) << "a person's kicks are checkpointed apart";
    sim::KickRunner runner(1, &t);
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        const float spread = t.playerSpread[size_t(level)];
        double sum = 0, sum2 = 0;
        int n = 0, aimed = 0, towards = 0;
        for (uint64_t k = 0; k < 150; ++k) {
            runner.Kick({2, level, false}, 100 + k);
            const auto& c = ShootAI::shareAI->_debugControlPoints;
            ASSERT_EQ(c.size(), 3u);
            const float side = c[0].x > 0 ? 1.0f : -1.0f;
            const double err = double(c[0].x) - double(side * sim::kPlayerAimX);
            sum += err;
            sum2 += err * err;
            ++n;
            // The middle of the flight lies out beyond the straight line on the side aimed at
            // (told by where the ball crosses, unless the error took it over the middle).
            if (std::fabs(c[0].x) < 1) continue;
            ++aimed;
            if ((c[1].x - 0.5f * (c[0].x + c[2].x)) * side > 0) ++towards;
        }
        const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
        EXPECT_NEAR(mean, 0.0, 3 * spread / std::sqrt(double(n)) + 0.05);
        EXPECT_NEAR(sd, spread, 0.3 * spread);
        EXPECT_EQ(towards, aimed) << "every kick bends towards the side it aims at";
        EXPECT_GT(aimed, n * 9 / 10);
    }
}

TEST(PlayerShooter, ARunOfAPersonsKicksIsTheSameOnOneThreadAndOnThree) {
    sim::Job job;
    job.name = "player";
    job.tables = sim::GameTables();
    job.tables.shooterModel = sim::Shooter::Player;
    job.kicks = sim::SpreadKicks(224, sim::CellsOf(sim::Walls::Both));
    auto one = sim::MakeLocalExecutor(1), three = sim::MakeLocalExecutor(3);
    const sim::BatchResult a = sim::PlayBatch({job}, 5, *one, nullptr, nullptr);
    const sim::BatchResult b = sim::PlayBatch({job}, 5, *three, nullptr, nullptr);
    EXPECT_EQ(a.cells, b.cells);
}

TEST(FreeKick, AWinNeedsEveryKickOfTheLevelsRunToScore) {
    sim::RunResult r;
    r.cells.assign(sim::kCells, sim::Tally{});
    // Keeper 2 without the wall: 60 of 100 kicks score; with the wall 30 of 100.
    auto set = [&](int keeper, bool wall, int goals) {
        sim::Tally& t = r.cells[size_t(sim::CellIndex({keeper, 1, wall}))];
        t.kicks = 100;
        t.goals = goals;
        t.misses = 100 - goals;
    };
    set(2, false, 60);
    set(2, true, 30);
    set(3, false, 50);
    set(3, true, 20);
    const auto& levels = sim::FreeKickLevels();
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_NEAR(sim::FreeKickWin(r, levels[0], 1).rate, 0.6, 1e-9);        // one goal
    EXPECT_NEAR(sim::FreeKickWin(r, levels[3], 1).rate, 0.216, 1e-9);      // three, no wall
    EXPECT_NEAR(sim::FreeKickWin(r, levels[4], 1).rate, 0.027, 1e-9);      // three, the wall
    EXPECT_NEAR(sim::FreeKickWin(r, levels[9], 1).rate, 0.04, 1e-9);       // two, keeper 3, the wall
    const sim::Interval w = sim::FreeKickWin(r, levels[1], 1);
    EXPECT_LT(w.low, w.rate);
    EXPECT_GT(w.high, w.rate);
    const std::string table = sim::FormatFreeKickTable(r, {1}, "");
    EXPECT_NE(table.find("| 9 | 2 | 3 | on |"), std::string::npos) << table;
    EXPECT_NE(sim::FormatFreeKickSvg(r, {1}, {"casual"}).find("Free Kick level"), std::string::npos);
}
