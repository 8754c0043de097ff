// The match's events played as sounds, and the subscriptions left on destruction.
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include "match/SimpleSoundLogic.h"
#include "match/SoundManager.h"
#include "match/Pole.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"
#include <gtest/gtest.h>

namespace {

// Raises the match's static events by hand and compares the clip paths that the audio system
// reports as started, in the order they started. SetUp creates a SoundManager and a
// SimpleSoundLogic in one world and runs a frame so that the logic subscribes, then checks and
// clears the opening whistle so that a test begins with an empty list. Tests that play several
// rounds on the same logic clear the list between rounds. The last two tests remove one of the two
// objects and expect silence.
struct LogicFixture : ::testing::Test {
    eng::World world;
    std::vector<std::string> started;
    SimpleSoundLogic* logic = nullptr;
    void SetUp() override {
        // Hooked before the first frame, or the opening whistle would go unrecorded and the check
        // below would fail.
        eng::AudioSystem::Of(world).onStart = [this](const std::string& p, double) { started.push_back(p); };
        world.CreateObject("SoundManager")->AddComponent<SoundManager>();
        logic = world.CreateObject("SimpleSoundLogic")->AddComponent<SimpleSoundLogic>();
        world.Frame(0.016f); // first activation subscribes, and the whistle for the first kick
        EXPECT_EQ(started, (std::vector<std::string>{"Sound/whistle"}));
        started.clear();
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
    // A goal in Normal or None gets the plain signal, the other areas the extra one; the cheer
    // follows in both cases. A miss groans with or without a named area.
    const Case cases[] = {
        {true, Area::Normal, {plain, cheer}},       {true, Area::None, {plain, cheer}},
        {true, Area::Top, {extra, cheer}},          {true, Area::Left, {extra, cheer}},
        {true, Area::Right, {extra, cheer}},        {true, Area::CornerLeft, {extra, cheer}},
        {true, Area::CornerRight, {extra, cheer}},  {false, Area::None, {groan}},
        {false, Area::CornerLeft, {groan}},
    };
    for (const auto& c : cases) {
        started.clear();
        // No keeper touch was raised before this, so a miss gives the groan alone, without the
        // applause of a save.
        GoalDetermine::EventFinishShoot.Raise(c.goal, c.area);
        EXPECT_EQ(started, c.sounds) << "goal " << c.goal << " area " << int(c.area);
    }
}

TEST_F(LogicFixture, TheCrowdGaspsAtTheFrameApplaudsASaveAndTheRefereeWhistlesTheNextKick) {
    const std::string ooh = "Sound/crowd_out_ooh", groan = "Sound/crowd_out", applause = "Sound/crowd_goal_applause";
    // A post: one gasp, however often the ball touches it; then the miss is groaned.
    eng::SceneObject* post = world.CreateObject("PoleLeft");
    post->AddComponent<Pole>();
    eng::Contact hit;
    hit.other = eng::Ref<eng::SceneObject>(post);
    eng::Contact other;
    // This object has no Pole component, so its contact must add nothing to the list.
    other.other = eng::Ref<eng::SceneObject>(world.CreateObject("Net"));
    Shoot::EventShoot.Raise();
    Shoot::EventBallContact.Raise(other);
    Shoot::EventBallContact.Raise(hit);
    Shoot::EventBallContact.Raise(hit);
    GoalDetermine::EventFinishShoot.Raise(false, Area::None);
    EXPECT_EQ(started, (std::vector<std::string>{"Sound/shoot", ooh, groan}));
    // The ooh and the groan are takes of one id: one source, one sound at a time.
    auto* sm = SoundManager::share.get();
    EXPECT_EQ(sm->soundSFX.count(SOUND_NAME::Crowd_Out), 1u);
    // A save: the keeper touched it and it stayed out.
    started.clear();
    Shoot::EventShoot.Raise();
    GoalKeeper::EventBallHitGK.Raise();
    // The same miss as in the first round, but after a keeper's touch: the groan comes first, then
    // the applause.
    GoalDetermine::EventFinishShoot.Raise(false, Area::None);
    EXPECT_EQ(started, (std::vector<std::string>{"Sound/shoot", "Sound/goalkeeper_catch", groan, applause}));
    // Touched but scored: no applause for the keeper; the roar is the id's own clip again.
    started.clear();
    Shoot::EventShoot.Raise();
    GoalKeeper::EventBallHitGK.Raise();
    GoalDetermine::EventFinishShoot.Raise(true, Area::Normal);
    EXPECT_EQ(started, (std::vector<std::string>{"Sound/shoot", "Sound/goalkeeper_catch", "Sound/ball_hit_goal_signal",
                                                 "Sound/crowd_goal"}));
    started.clear();
    Shoot::EventDidPrepareNewTurn.Raise();
    EXPECT_EQ(started, (std::vector<std::string>{"Sound/whistle"}));
}

TEST_F(LogicFixture, TakesFollowTheEffectsSwitch) {
    auto* sm = SoundManager::share.get();
    sm->SetIsSFXOn(false);
    // The take's name extends the id's path: Sound/crowd_out with "ooh" becomes
    // Sound/crowd_out_ooh. With effects off the source is still made and given its clip, but
    // muted.
    eng::SceneObject* o = sm->playSoundSFX(SOUND_NAME::Crowd_Out, "ooh");
    ASSERT_TRUE(o);
    auto* src = o->GetComponent<eng::AudioSource>();
    ASSERT_TRUE(src && src->clip);
    EXPECT_EQ(src->clip->path, "Sound/crowd_out_ooh");
    EXPECT_TRUE(src->mute());
    sm->SetIsSFXOn(true);
    EXPECT_FALSE(src->mute());
    // Without a take the same object comes back, its clip swapped to the id's own.
    EXPECT_EQ(sm->playSoundSFX(SOUND_NAME::Crowd_Out), o);
    EXPECT_EQ(src->clip->path, "Sound/crowd_out");
    // A take of no id plays nothing and breaks nothing.
    ASSERT_TRUE(sm->playSoundSFX(SOUND_NAME::None, "ooh"));
}

TEST_F(LogicFixture, DestroyedLogicNoLongerListens) {
    // Compared with an earlier count rather than with zero, since the event is static and may have
    // other listeners.
    const size_t before = Shoot::EventShoot.Count();
    eng::Destroy(&logic->object());
    world.Frame(0.016f);
    EXPECT_EQ(Shoot::EventShoot.Count(), before - 1);
    Shoot::EventShoot.Raise();
    GoalDetermine::EventFinishShoot.Raise(true, Area::Top);
    Shoot::EventDidPrepareNewTurn.Raise();
    EXPECT_TRUE(started.empty());
}

TEST_F(LogicFixture, NoManagerMeansNoSoundAndNoCrash) {
    // The logic stays subscribed here, so the shot still reaches it and must find no manager to
    // play through.
    eng::Destroy(&SoundManager::share.get()->object());
    world.Frame(0.016f);
    Shoot::EventShoot.Raise();
    EXPECT_TRUE(started.empty());
}

} // namespace
