// The match's events played as sounds, and the subscriptions left on destruction.
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include "match/SimpleSoundLogic.h"
#include "match/SoundManager.h"
#include <gtest/gtest.h>

namespace {

struct LogicFixture : ::testing::Test {
    eng::World world;
    std::vector<std::string> started;
    SimpleSoundLogic* logic = nullptr;
    void SetUp() override {
        eng::AudioSystem::Of(world).onStart = [this](const std::string& p, double) { started.push_back(p); };
        world.CreateObject("SoundManager")->AddComponent<SoundManager>();
        logic = world.CreateObject("SimpleSoundLogic")->AddComponent<SimpleSoundLogic>();
        world.Frame(0.016f); // first activation subscribes
    }
};

TEST_F(LogicFixture, KickAndKeeperTouch) {
    Shoot::EventShoot.Raise();
    GoalKeeper::EventBallHitGK.Raise();
    EXPECT_EQ(started, (std::vector<std::string>{"Sound/shoot", "Sound/goalkeeper_catch"}));
}

TEST_F(LogicFixture, EndOfKickByArea) {
    struct Case { bool goal; Area area; std::vector<std::string> sounds; };
    const std::string plain = "Sound/ball_hit_goal_signal", extra = "Sound/ball_hit_goal_extra_signal",
                      cheer = "Sound/crowd_goal", groan = "Sound/crowd_out";
    const Case cases[] = {
        {true, Area::Normal, {plain, cheer}},       {true, Area::None, {plain, cheer}},
        {true, Area::Top, {extra, cheer}},          {true, Area::Left, {extra, cheer}},
        {true, Area::Right, {extra, cheer}},        {true, Area::CornerLeft, {extra, cheer}},
        {true, Area::CornerRight, {extra, cheer}},  {false, Area::None, {groan}},
        {false, Area::CornerLeft, {groan}},
    };
    for (const auto& c : cases) {
        started.clear();
        GoalDetermine::EventFinishShoot.Raise(c.goal, c.area);
        EXPECT_EQ(started, c.sounds) << "goal " << c.goal << " area " << int(c.area);
    }
}

TEST_F(LogicFixture, DestroyedLogicNoLongerListens) {
    const size_t before = Shoot::EventShoot.Count();
    eng::Destroy(&logic->object());
    world.Frame(0.016f);
    EXPECT_EQ(Shoot::EventShoot.Count(), before - 1);
    Shoot::EventShoot.Raise();
    GoalDetermine::EventFinishShoot.Raise(true, Area::Top);
    EXPECT_TRUE(started.empty());
}

TEST_F(LogicFixture, NoManagerMeansNoSoundAndNoCrash) {
    eng::Destroy(&SoundManager::share.get()->object());
    world.Frame(0.016f);
    Shoot::EventShoot.Raise();
    EXPECT_TRUE(started.empty());
}

} // namespace
