// The balancing simulator: the same figures whatever the thread count, kicks that
// really play out in the match (wall, keeper level, random spots), the report's
// arithmetic and files, and the command line.
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/animation/Controller.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/ShootAI.h"
#include "match/Shoot.h"
#include "match/Wall.h"
#include "tools/sim/Options.h"
#include "tools/sim/Report.h"
#include "tools/sim/Simulator.h"
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Fields of RunConfig not set here keep their defaults, so two calls with equal kicks and seed can
// differ only in the thread count.
sim::RunResult Play(int64_t kicks, uint64_t seed, int threads) {
    sim::RunConfig cfg;
    cfg.kicks = kicks;
    cfg.seed = seed;
    cfg.threads = threads;
    return sim::Run(cfg);
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& s, const std::string& needle) {
    size_t n = 0;
    for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1)) ++n;
    return n;
}

} // namespace

TEST(Simulator, SameSeedGivesTheSameCsvOnOneThreadAndOnThree) {
    // One kick in each of the first cells, each in a world of its own (kept small: this
    // also runs under ThreadSanitizer).
    constexpr int64_t kKicks = 12;
    const sim::RunResult one = Play(kKicks, 9, 1);
    const sim::RunResult three = Play(kKicks, 9, 3);
    // The result reports the thread count it ran with. Without these two checks a run that fell
    // back to one thread would make the comparison below pass without proving anything.
    EXPECT_EQ(one.threads, 1);
    EXPECT_EQ(three.threads, 3);
    EXPECT_EQ(one.kicks(), kKicks);
    EXPECT_EQ(sim::FormatCsv(one), sim::FormatCsv(three));
    EXPECT_EQ(one.cells, three.cells);
    // And the seed matters.
    EXPECT_NE(sim::FormatCsv(one), sim::FormatCsv(Play(kKicks, 10, 3)));
}

TEST(Simulator, KicksPlayOutInTheMatchWithTheCellsKeeperWallAndARandomSpot) {
    // Building the runner sets up the scene, and the share pointers read below lead into it, so it
    // has to stay in scope for the whole test.
    sim::KickRunner runner(3);
    // The computer shoots and keeps goal.
    ASSERT_TRUE(GoalKeeperHorizontalFly::share);
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->IsAIControl());
    EXPECT_FALSE(ShootAI::shareAI->willBeShootByUser);
    // Indexed by the value of the Outcome, so Goal, Save and Miss have to stay within 0 to 2.
    std::array<int, 3> outcomes{};
    eng::Vec3 lastSpot(0);
    int newSpots = 0;
    constexpr int kKicks = 16;
    for (int k = 0; k < kKicks; ++k) {
        // Mostly the second hardest keeper, so that saves come up too.
        const sim::Cell cell{k % 4 == 0 ? 0 : 12, k % 4, k % 2 == 1};
        // Mixing the loop counter into the seed gives the kicks seeds of their own, which is what
        // makes their spots differ. Keeper 0 comes up at k = 0, 4, 8 and 12, there with shooting
        // level 0 and no wall; the other twelve kicks meet keeper 12.
        const sim::Outcome o = runner.Kick(cell, sim::Mix({7, uint64_t(k)}));
        EXPECT_FALSE(runner.lastUndecided()) << "kick " << k;
        ++outcomes[size_t(o)];
        ASSERT_TRUE(Wall::share);
        EXPECT_EQ(Wall::share->_isWall, cell.wall) << "kick " << k;
        EXPECT_EQ(GoalKeeperLevel::share->_level, cell.keeper) << "kick " << k;
        const eng::Vec3 spot(Shoot::share->_ballPostitionX, 0, Shoot::share->_ballPostitionZ);
        EXPECT_LT(spot.z, -10) << "kick " << k;  // a free-kick spot well out of the box
        // The comparison adds 0 or 1. The first spot is compared with the origin and counts as
        // new, because its z lies below -10; so 16 kicks give 16 new spots and not 15. Only
        // neighbouring kicks are compared.
        newSpots += spot != lastSpot;
        lastSpot = spot;
    }
    EXPECT_EQ(newSpots, kKicks);
    // Goals, saves by the keeper and misses all occur.
    EXPECT_GT(outcomes[size_t(sim::Outcome::Goal)], 0);
    EXPECT_GT(outcomes[size_t(sim::Outcome::Save)], 0);
    EXPECT_GT(outcomes[size_t(sim::Outcome::Miss)], 0);
}

TEST(Simulator, AKickDependsOnlyOnItsSeedInAFreshWorld) {
    const sim::Cell cell{5, 2, true};
    sim::Outcome a, b;
    float spotA, spotB;
    {
        // The block ends this world before the next is built, and the spot is copied out while the
        // world still exists.
        sim::KickRunner r(1);
        a = r.Kick(cell, 42);
        spotA = Shoot::share->_ballPostitionX;
    }
    {
        sim::KickRunner r(99);  // the world's own seed is replaced by the kick's
        b = r.Kick(cell, 42);
        spotB = Shoot::share->_ballPostitionX;
    }
    EXPECT_EQ(a, b);
    // Compared exactly, without a tolerance: the same seed has to give the same bits, or runs
    // could not be repeated.
    EXPECT_EQ(spotA, spotB);
}

TEST(Simulator, AnItemPlaysAlikeInANewWorldAndInOneThatPlayedOthersBefore) {
    // A thread keeps its world from item to item; an item's kicks must not depend on
    // what that world played before (other cells, other tables).
    sim::Tables odd = sim::GameTables();
    std::string error;
    ASSERT_TRUE(sim::SetNamed(odd, "keeper.all.flyDistance", 3.0, error)) << error;
    ASSERT_TRUE(sim::SetNamed(odd, "shooter.all.yMid_Max", 3.5, error)) << error;
    struct Case {
        const sim::Tables* tables;
        int cell;
        int64_t first;
    };
    // The order matters: the game's tables, then the changed ones, then the game's again. The
    // third case would show values of the changed tables left behind in the reused world.
    const Case cases[] = {{&sim::GameTables(), sim::CellIndex({12, 1, true}), 0},
                          {&odd, sim::CellIndex({3, 0, false}), 16},
                          {&sim::GameTables(), sim::CellIndex({7, 3, false}), 32}};
    // Starts empty, so the first case plays in a new world on both sides; what an earlier item
    // leaves behind is put to the test from the second case on.
    std::unique_ptr<sim::KickRunner> reused;
    for (const Case& c : cases) {
        sim::Tally a;
        eng::Vec3 ballA;
        {
            std::unique_ptr<sim::KickRunner> fresh;  // gone before the reused world plays again
            a = sim::PlayItem(fresh, 5, *c.tables, c.cell, c.first, 3);
            // Copied inside the block, since share is read again after the reused world has played
            // and must then lead to that world's ball.
            ballA = Shoot::share->transform().position();
        }
        const sim::Tally b = sim::PlayItem(reused, 5, *c.tables, c.cell, c.first, 3);
        EXPECT_EQ(a, b) << "cell " << c.cell;
        // The ball ended in the same place to the last bit.
        EXPECT_EQ(ballA, Shoot::share->transform().position()) << "cell " << c.cell;
    }
}

TEST(Simulator, AVariantsTablesReachTheKick) {
    sim::Tables t = sim::GameTables();
    std::string error;
    ASSERT_TRUE(sim::SetNamed(t, "keeper.5.flyDistance", 2.75, error));
    ASSERT_TRUE(sim::SetNamed(t, "keeper.5.delayFactor", 0.5, error));
    ASSERT_TRUE(sim::SetNamed(t, "keeper.5.moveSpeed", 4, error));
    ASSERT_TRUE(sim::SetNamed(t, "shooter.2.yMid_Max", 3.9, error));
    sim::KickRunner runner(1, &t);
    // The kick has to come before the checks: the fly distance and the delay factor are read from
    // the keeper's live components, which hold the values of the level in play. The other two are
    // read from row 5 and row 2 of the level tables.
    runner.Kick({5, 1, false}, 11);
    EXPECT_FLOAT_EQ(GoalKeeperHorizontalFly::share->_deltaDistance, 2.75f);
    EXPECT_FLOAT_EQ(GoalKeeper::share->_delayFactor, 0.5f);
    EXPECT_FLOAT_EQ(GoalKeeperLevel::share->_levels[5]._moveSpeed, 4.0f);
    EXPECT_FLOAT_EQ(ShootAI::shareAI->dataShootAI[2]._yMid_Max, 3.9f);
    // Other levels keep the game's values.
    runner.Kick({4, 1, false}, 12);
    // These are the game's own figures for level 4, written out here, so retuning that level means
    // changing them too. They also show that a kick at another level replaces the live values of
    // level 5.
    EXPECT_FLOAT_EQ(GoalKeeperHorizontalFly::share->_deltaDistance, 1.3f);
    EXPECT_FLOAT_EQ(GoalKeeper::share->_delayFactor, 1.0f);
}

TEST(Simulator, ADiveSpeedSetsTheLevelsDiveAndItsWindowAndLeavesTheSharedClipsAlone) {
    sim::Tables t = sim::GameTables();
    std::string error;
    ASSERT_TRUE(sim::SetNamed(t, "keeper.7.diveSpeed", 2.5, error)) << error;
    // Zero is refused as a speed; the table keeps the 2.5 set just before, as the read-back below
    // confirms.
    EXPECT_FALSE(sim::SetNamed(t, "keeper.7.diveSpeed", 0, error));
    sim::KickRunner runner(1, &t);
    runner.Kick({7, 0, false}, 3);
    const sim::Tables read = runner.SceneTables();
    EXPECT_FLOAT_EQ(read.keeper[7].diveSpeed, 2.5f);
    EXPECT_EQ(read.keeper[6].diveSpeed, sim::GameTables().keeper[6].diveSpeed);
    // Puts level 7 in force first, because _delayFactor belongs to the current level. The dive
    // speed is the product of that factor and the speed of the first state in the level's own
    // controller clone: with a factor of 0.8 the state would have to run at 3.125 to give 2.5.
    GoalKeeperLevel::share->setLevel(7);
    EXPECT_NEAR(GoalKeeper::share->_delayFactor *
                    GoalKeeperLevel::share->_animatorControllerClones[7]->states[0].speed, 2.5f, 1e-5f);
    // A world with the game's tables still dives at the game's speed.
    sim::KickRunner plain(1);
    EXPECT_EQ(plain.SceneTables().keeper[7].diveSpeed, sim::GameTables().keeper[7].diveSpeed);
}

TEST(Simulator, CellsAndKickSplit) {
    // Going from index to cell and back must return the same index, which also proves that no two
    // indices stand for the same cell.
    for (int i = 0; i < sim::kCells; ++i) EXPECT_EQ(sim::CellIndex(sim::CellAt(i)), i);
    EXPECT_EQ(sim::CellAt(sim::kCells - 1).keeper, sim::kKeeperLevels - 1);
    // There are 14 x 4 x 2 = 112 cells. The totals cover fewer kicks than cells, exactly one for
    // each, and a split with a remainder: 20000 is 112 x 178 with 64 left over. Rounding may
    // neither lose nor add a kick.
    for (int64_t total : {int64_t(1), int64_t(111), int64_t(112), int64_t(20000)}) {
        int64_t sum = 0;
        for (int c = 0; c < sim::kCells; ++c) sum += sim::KicksInCell(total, c);
        EXPECT_EQ(sum, total);
    }
    // The duel's four shooting levels.
    const float expected[] = {0, 0.4f, 0.8f, 1};
    for (int l = 0; l < sim::kShootingLevels; ++l) {
        EXPECT_FLOAT_EQ(sim::ShootingLevelAt(l).curveLevel, expected[l]);
        EXPECT_FLOAT_EQ(sim::ShootingLevelAt(l).difficulty, expected[l]);
    }
    // The levels run from 0 to 3, so 4 is the first index past the end and must throw instead of
    // reading beyond the table.
    EXPECT_THROW(sim::ShootingLevelAt(4), std::out_of_range);
}

TEST(Report, WilsonIntervals) {
    struct Case {
        int64_t hits, n;
        double rate, low, high;
    };
    // The bounds are those of a 95 % interval, with z = 1.96 and z² = 3.84. For 0 of 10 the upper
    // bound is 3.84 / (10 + 3.84) = 0.2775, so a rate of 0 still leaves room above it. No kicks at
    // all must give zeros and not a division by zero.
    const Case cases[] = {
        {0, 10, 0.0, 0.0, 0.2775},
        {5, 10, 0.5, 0.2366, 0.7634},
        {10, 10, 1.0, 0.7225, 1.0},
        {80, 100, 0.8, 0.7112, 0.8666},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const sim::Interval i = sim::Wilson(c.hits, c.n);
        EXPECT_NEAR(i.rate, c.rate, 1e-4) << c.hits << "/" << c.n;
        EXPECT_NEAR(i.low, c.low, 1e-4) << c.hits << "/" << c.n;
        EXPECT_NEAR(i.high, c.high, 1e-4) << c.hits << "/" << c.n;
    }
}

TEST(Report, CsvTableAndChartCoverEveryLevel) {
    sim::RunResult r;
    r.cells.assign(sim::kCells, sim::Tally{});
    for (int i = 0; i < sim::kCells; ++i) {
        const sim::Cell c = sim::CellAt(i);
        // The order is kicks, goals, saves, misses, undecided. The halving is in whole numbers, so
        // levels 12 and 13 both get 6 saves and 4 goals.
        r.cells[size_t(i)] = {10, 10 - c.keeper / 2, c.keeper / 2, 0, 0};
    }
    // Undecided is a mark beside the three outcomes and not a fourth share of the kicks: the row
    // below still reads 10 goals from 10 kicks.
    r.cells[0].undecided = 1;
    const std::string csv = sim::FormatCsv(r);
    // One heading and 14 x 4 x 3 rows, for wall off, on and both together: 169 lines.
    EXPECT_EQ(Count(csv, "\n"), size_t(1 + sim::kKeeperLevels * sim::kShootingLevels * 3));
    EXPECT_EQ(csv.rfind("keeper_level,shooting_level,wall,kicks,goals,saves,misses,goal_rate,", 0), 0u);
    // Keeper 12, shooting level 3, both walls: 20 kicks, 8 goals, 12 saves.
    EXPECT_NE(csv.find("\n12,3,all,20,8,12,0,0.4000,"), std::string::npos);
    // The undecided kick of the first cell closes its rows.
    const size_t first = csv.find("\n0,0,off,10,10,0,0,1.0000,");
    ASSERT_NE(first, std::string::npos);
    // The match starts at the line break before the row, so the search goes on one character later
    // to find the break that ends it. The two characters before that are the last column.
    EXPECT_EQ(csv.substr(csv.find('\n', first + 1) - 2, 2), ",1");

    const std::string table = sim::FormatTable(r);
    // 56 rows, one per pair of keeper and shooting level, and three other lines: 59. The wall gets
    // no rows of its own here, unlike in the CSV.
    EXPECT_EQ(Count(table, "\n"), size_t(2 + sim::kKeeperLevels * sim::kShootingLevels + 1));
    EXPECT_NE(table.find("1 kicks ran out of time"), std::string::npos);

    const std::string svg = sim::FormatSvg(r);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("keeper level"), std::string::npos);
    // The angle brackets tie a label to the edge of its text element, so ">13<" cannot be met by a
    // longer number that contains 13.
    for (const char* label : {">0 (bend", ">1 (bend", ">2 (bend", ">3 (bend", ">13<", ">100%<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    // One dot per keeper level and shooting level.
    EXPECT_EQ(Count(svg, "<circle "), size_t(sim::kKeeperLevels * sim::kShootingLevels));
}

TEST(Options, GoodAndBadFlags) {
    sim::Options o;
    std::string error;
    ASSERT_TRUE(sim::ParseOptions({"--kicks", "500", "--seed", "7", "--threads", "3", "--csv", "a.csv", "--svg",
                                   "b.svg", "--no-progress"},
                                  o, error));
    EXPECT_EQ(o.kicks, 500);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.csvPath, "a.csv");
    EXPECT_EQ(o.svgPath, "b.svg");
    EXPECT_FALSE(o.progress);
    EXPECT_FALSE(o.playerShooter);
    ASSERT_TRUE(sim::ParseOptions({"--shooter", "player", "--freekick", "fk.md"}, o, error)) << error;
    EXPECT_TRUE(o.playerShooter);
    EXPECT_EQ(o.freeKickPath, "fk.md");

    // The flag that the message must begin with has to stand first in its entry, as the loop
    // compares the message with args[0]. For two modes that exclude each other this is the first
    // one given.
    const std::vector<std::vector<std::string>> bad = {
        {"--kicks"}, {"--kicks", "0"}, {"--kicks", "12x"}, {"--kicks", "-5"}, {"--seed", "abc"},
        {"--threads", "0"}, {"--threads", "99999"}, {"--csv", ""}, {"--svg"}, {"--frobnicate"},
        {"--sweep"}, {"--resume", ""}, {"--fit", "t.json", "--sweep", "s.json"}, {"--bench", "--fit", "t.json"},
        {"--shooter"}, {"--shooter", "robot"}, {"--freekick", ""}};
    for (const auto& args : bad) {
        sim::Options x;
        std::string err;
        EXPECT_FALSE(sim::ParseOptions(args, x, err)) << args[0];
        EXPECT_EQ(err.rfind(args[0], 0), 0u) << err;  // the message names the flag
    }
}

TEST(Options, TheProgramStopsWithStatusTwoOnABadFlag) {
    // popen reads only the standard output, so the shell folds the error stream into it; otherwise
    // the message would be missing from the text searched below.
    std::FILE* p = popen(FK_SIM_BIN " --threads many 2>&1", "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose waits for the program and returns a wait status, not the exit code. WIFEXITED must
    // hold before WEXITSTATUS means anything, which is why that check is an ASSERT.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("--threads"), std::string::npos) << out;
}

