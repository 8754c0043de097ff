// The person's aim error is measured from swipes played in the headless game: the
// session line a swipe becomes, the aim that lands on its target and plays back the
// same, and a spread that grows with the finger's error.
#include "app/Session.h"
#include "tools/aim/SwipeAim.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>

class SwipeAim : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fk-swipe-aim-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    aim::Setup setup;
    void SetUp() override {
        std::filesystem::create_directories(dir);
        setup.dir = dir.string();
        setup.seed = 1000003; // a ball 21 m out, a little to the right
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SwipeAim, ASwipeIsTheSessionLineTheGamePlays) {
    const aim::Swipe s{{270.5f, 120}, {301.25f, 690}, 0.2375};
    std::vector<SessionLine> lines;
    std::string error;
    ASSERT_TRUE(ParseSession(aim::SessionLine(s, 1.5), lines, error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, SessionLine::Kind::Swipe);
    EXPECT_DOUBLE_EQ(*lines[0].t, 1.5);
    EXPECT_EQ(lines[0].a, s.from);
    EXPECT_EQ(lines[0].b, s.to);
    EXPECT_DOUBLE_EQ(lines[0].duration, s.duration);
}

TEST_F(SwipeAim, TheAimLandsOnItsTargetAndAShakierFingerSpreadsWider) {
    const eng::Vec2 target{2.44f, 1.2f};
    aim::Swipe swipe;
    aim::Crossing hit;
    ASSERT_TRUE(aim::AimAt(setup, target, 0.25, 0.03f, swipe, hit));
    EXPECT_LE(glm::length(hit.at - target), 0.03f);
    // The reference of every error: the same swipe lands on the same spot again.
    const aim::Crossing again = aim::Play(setup, swipe);
    ASSERT_TRUE(again.crossed);
    EXPECT_FLOAT_EQ(again.at.x, hit.at.x);
    EXPECT_FLOAT_EQ(again.at.y, hit.at.y);

    double spread[2];
    const aim::Finger fingers[2] = {{"steady", 2, 0.01f}, {"shaky", 16, 0.04f}};
    for (int k = 0; k < 2; ++k) {
        const aim::SpotResult r = aim::Jitter(setup, swipe, hit.at, fingers[k], 12, 7);
        ASSERT_GE(r.errors.size(), 10u);
        std::vector<double> across;
        for (const eng::Vec2& e : r.errors) across.push_back(e.x);
        spread[k] = aim::SpreadOf(across).sd;
    }
    EXPECT_GT(spread[0], 0) << "a finger's error moves the ball";
    EXPECT_GT(spread[1], 3 * spread[0]);
}
