// The match's sound manager: one source per id, restart on replay, the two
// switches, the background track, pause and return, destroyed sources.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "match/SoundManager.h"
#include <gtest/gtest.h>
#include "tests/support/TestWorld.h"

namespace {

// Drives a SoundManager directly and checks it from two sides: the AudioSources on the objects in
// its soundSFX and soundBG tables, and the clip paths recorded as they start. SetUp hooks the
// recorder, adds the manager and runs one frame before a test plays anything. A play call makes or
// reuses the object for its id, and the switches then mute or unmute sources without stopping
// them. App pauses are sent through the world, as the manager would receive them in a running
// match.
struct SoundFixture : ::testing::Test {
    support::TestWorld tw_; // first: `world` and `log` refer into it
    eng::World& world = tw_.world();
    SoundManager* sm = nullptr;
    std::vector<std::string>& log = tw_.log.lines;
    std::vector<std::string> started;

    void SetUp() override {
        eng::AudioSystem::Of(world).onStart = [this](const std::string& p, double) { started.push_back(p); };
        sm = world.CreateObject("SoundManager")->AddComponent<SoundManager>();
        world.Frame(0.016f);
    }
    eng::AudioSource* Src(eng::SceneObject* o) { return o ? o->GetComponent<eng::AudioSource>() : nullptr; }
    // The count comes first because operator[] would insert an empty entry for an id never played,
    // and so change the table sizes that tests compare.
    eng::AudioSource* Sfx(SOUND_NAME t) { return sm->soundSFX.count(t) ? Src(sm->soundSFX[t].get()) : nullptr; }
    eng::AudioSource* Bg(SOUND_NAME t) { return sm->soundBG.count(t) ? Src(sm->soundBG[t].get()) : nullptr; }
};

TEST(SoundNames, PathsAndNamesOfEveryId) {
    struct Row { SOUND_NAME id; const char* member; const char* path; };
    // Paths can't be worked out from member names: Ball_Hit_Goal plays Sound/ball_hit_goal_signal,
    // and BG_Menu1 plays Sound/BG_Football_Fast. Values outside the enum, such as -1 and 99, fall
    // back to None and its empty path.
    const Row rows[] = {
        {SOUND_NAME::Shoot, "Shoot", "Sound/shoot"},
        {SOUND_NAME::GoalKeeper_Catch, "GoalKeeper_Catch", "Sound/goalkeeper_catch"},
        {SOUND_NAME::Whistle, "Whistle", "Sound/whistle"},
        {SOUND_NAME::Crowd_Goal, "Crowd_Goal", "Sound/crowd_goal"},
        {SOUND_NAME::Crowd_Out, "Crowd_Out", "Sound/crowd_out"},
        {SOUND_NAME::Button, "Button", "Sound/button"},
        {SOUND_NAME::Ball_Hit_Bar, "Ball_Hit_Bar", "Sound/ball_hit_bar"},
        {SOUND_NAME::Ball_Hit_Net, "Ball_Hit_Net", "Sound/ball_hit_net"},
        {SOUND_NAME::Ball_Hit_Player_Wall, "Ball_Hit_Player_Wall", "Sound/ball_hit_player_wall"},
        {SOUND_NAME::Ball_Hit_Goal, "Ball_Hit_Goal", "Sound/ball_hit_goal_signal"},
        {SOUND_NAME::Ball_Hit_Goal_Extra, "Ball_Hit_Goal_Extra", "Sound/ball_hit_goal_extra_signal"},
        {SOUND_NAME::BG_Crowd, "BG_Crowd", "Sound/BG_crowd"},
        {SOUND_NAME::BG_Menu, "BG_Menu", "Sound/BG_Football_Menu"},
        {SOUND_NAME::BG_Menu1, "BG_Menu1", "Sound/BG_Football_Fast"},
        {SOUND_NAME::None, "None", ""},
        {SOUND_NAME(-1), "None", ""},
        {SOUND_NAME(99), "None", ""},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(SoundMemberName(r.id), r.member) << int(r.id);
        EXPECT_STREQ(SoundClipPath(r.id), r.path) << int(r.id);
    }
    EXPECT_FALSE(SoundManager::getSound(SOUND_NAME::None));
}

TEST_F(SoundFixture, SharedAtCreationWithSwitchesOn) {
    EXPECT_EQ(SoundManager::share.get(), sm);
    EXPECT_TRUE(sm->IsSFXOn());
    EXPECT_TRUE(sm->IsBGMusicOn());
    EXPECT_EQ(sm->currentThemeSound, SOUND_NAME::None);
    // At least one, not exactly one: the event is static, so other subscribers may be counted too.
    EXPECT_GE(SoundManager::EventRecheckAllSound.Count(), 1u);
}

TEST_F(SoundFixture, ReplayingAnEffectRestartsItsOneSource) {
    eng::SceneObject* a = sm->playSoundSFX(SOUND_NAME::Shoot);
    // Lets the clip run for 0.1 s, so that a source that merely kept playing would miss the 0.001
    // s tolerance on its time below.
    world.Frame(0.1f);
    eng::SceneObject* b = sm->playSoundSFX(SOUND_NAME::Shoot);
    EXPECT_EQ(a, b);
    EXPECT_EQ(sm->soundSFX.size(), 1u);
    EXPECT_EQ(a->name(), "Shoot");
    EXPECT_EQ(a->transform().parent(), &sm->object().transform());
    auto* src = Src(a);
    ASSERT_TRUE(src && src->clip);
    EXPECT_EQ(src->clip->path, "Sound/shoot");
    EXPECT_EQ(src->spatialBlend(), 0.f);
    EXPECT_FALSE(src->loop());
    EXPECT_EQ(src->volume(), 1.f);
    EXPECT_EQ(src->startCount(), 2);
    EXPECT_NEAR(src->time(), 0.f, 1e-3f);
}

TEST_F(SoundFixture, EffectsSwitchMutesNewAndPlayingSources) {
    sm->playSoundSFX(SOUND_NAME::Crowd_Goal);
    sm->SetIsSFXOn(false);
    EXPECT_TRUE(Sfx(SOUND_NAME::Crowd_Goal)->mute());
    // Muted, not stopped: the sound runs on unheard, and switching effects back on lets it be
    // heard from where it has got to.
    EXPECT_TRUE(Sfx(SOUND_NAME::Crowd_Goal)->isPlaying());
    sm->playSoundSFX(SOUND_NAME::Shoot);
    EXPECT_TRUE(Sfx(SOUND_NAME::Shoot)->mute()); // new source starts muted
    sm->SetIsSFXOn(true);
    EXPECT_FALSE(Sfx(SOUND_NAME::Shoot)->mute());
    EXPECT_FALSE(Sfx(SOUND_NAME::Crowd_Goal)->mute());
    EXPECT_TRUE(Sfx(SOUND_NAME::Crowd_Goal)->isPlaying());
}

TEST_F(SoundFixture, RecheckRaisesTheEventWithBothSwitches) {
    std::vector<std::pair<bool, bool>> seen;
    auto id = SoundManager::EventRecheckAllSound.Add(nullptr, [&](bool bg, bool sfx) { seen.push_back({bg, sfx}); });
    sm->SetIsBGMusicOn(false);
    sm->SetIsSFXOn(false);
    // The listener writes to a local vector by reference while the event is static, so it must be
    // removed before the test ends, or a later raise would write to a dead vector.
    SoundManager::EventRecheckAllSound.Remove(id);
    // One raise for each switch set, music first in the pair: music off gives {false, true}, then
    // effects off gives {false, false}.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}}));
}

TEST_F(SoundFixture, BackgroundTrackSwitching) {
    eng::SceneObject* crowd = sm->playSoundBackGround(SOUND_NAME::BG_Crowd);
    ASSERT_TRUE(crowd);
    EXPECT_EQ(crowd->name(), "BG_Crowd");
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->loop());
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->isPlaying());
    world.Frame(0.2f);
    // Same track again: nothing, and no restart.
    EXPECT_EQ(sm->playSoundBackGround(SOUND_NAME::BG_Crowd), nullptr);
    EXPECT_EQ(Bg(SOUND_NAME::BG_Crowd)->startCount(), 1);

    eng::SceneObject* menu = sm->playSoundBackGround(SOUND_NAME::BG_Menu);
    ASSERT_TRUE(menu);
    // The old track is stopped but stays in the table, ready to be reused when it is chosen again.
    EXPECT_FALSE(Bg(SOUND_NAME::BG_Crowd)->isPlaying());
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Menu)->isPlaying());
    EXPECT_EQ(sm->currentThemeSound, SOUND_NAME::BG_Menu);

    // Lowered on purpose, so that the check for 1 below proves that a replay resets the volume.
    Bg(SOUND_NAME::BG_Crowd)->SetVolume(0.3f);
    EXPECT_EQ(sm->playSoundBackGround(SOUND_NAME::BG_Crowd), crowd); // the existing source, restarted
    EXPECT_EQ(Bg(SOUND_NAME::BG_Crowd)->startCount(), 2);
    EXPECT_EQ(Bg(SOUND_NAME::BG_Crowd)->volume(), 1.f);
    EXPECT_FALSE(Bg(SOUND_NAME::BG_Menu)->isPlaying());
    EXPECT_EQ(sm->soundBG.size(), 2u);
}

TEST_F(SoundFixture, MusicSwitchMutesOnlyMusic) {
    sm->playSoundBackGround(SOUND_NAME::BG_Crowd);
    sm->playSoundSFX(SOUND_NAME::Whistle);
    sm->SetIsBGMusicOn(false);
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->mute());
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->isPlaying());
    EXPECT_FALSE(Sfx(SOUND_NAME::Whistle)->mute());
}

TEST_F(SoundFixture, AppPauseMutesAllAndReturnRestoresTheSwitches) {
    sm->playSoundBackGround(SOUND_NAME::BG_Crowd);
    sm->playSoundSFX(SOUND_NAME::Shoot);
    // The switches are set differently so that a return which turned both on, or left both off,
    // would fail.
    sm->SetIsBGMusicOn(false); // effects on, music off
    world.SendAppPause(true);
    // A pause turns the switches themselves off, so their earlier values must be kept aside for
    // the return.
    EXPECT_FALSE(sm->IsSFXOn());
    EXPECT_FALSE(sm->IsBGMusicOn());
    EXPECT_TRUE(Sfx(SOUND_NAME::Shoot)->mute());
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->mute());
    world.SendAppPause(false);
    EXPECT_TRUE(sm->IsSFXOn());
    EXPECT_FALSE(sm->IsBGMusicOn());
    EXPECT_FALSE(Sfx(SOUND_NAME::Shoot)->mute());
    EXPECT_TRUE(Bg(SOUND_NAME::BG_Crowd)->mute());
    EXPECT_NE(std::find(log.begin(), log.end(), "Pause : True"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Pause : False"), log.end());
}

TEST_F(SoundFixture, SecondPauseBeforeReturnDoesNotLoseTheSwitches) {
    world.SendAppPause(true);
    // By now both switches read off. Saving them again would replace the kept true and true with
    // false and false, and the return would leave everything muted.
    world.SendAppPause(true);
    world.SendAppPause(false);
    EXPECT_TRUE(sm->IsSFXOn());
    EXPECT_TRUE(sm->IsBGMusicOn());
}

TEST_F(SoundFixture, SwitchesSetInTheSceneAreWhatAReturnRestores) {
    eng::World w2;
    auto* m = w2.CreateObject("SM")->AddComponent<SoundManager>();
    // Written straight to the field, not through SetIsBGMusicOn, and before the frame that starts
    // the manager. If the values to restore were fixed any earlier, the return would turn music
    // on.
    m->isBGMusicOn = false; // as a scene builder sets it, before the first frame
    w2.Frame(0.016f);
    w2.SendAppPause(true);
    w2.SendAppPause(false);
    EXPECT_FALSE(m->IsBGMusicOn());
    EXPECT_TRUE(m->IsSFXOn());
}

TEST_F(SoundFixture, DestroyedSourceIsMadeAgainOnNextPlay) {
    eng::SceneObject* first = sm->playSoundSFX(SOUND_NAME::Ball_Hit_Net);
    eng::Destroy(first);
    world.Frame(0.016f);
    sm->recheckAllSound(); // walks past the dead entry
    // The table still has an entry for this id, but its object is gone. Finding the key is
    // therefore not enough: the reference must be tested and the entry replaced, which keeps the
    // size at 1.
    eng::SceneObject* second = sm->playSoundSFX(SOUND_NAME::Ball_Hit_Net);
    ASSERT_TRUE(second);
    EXPECT_TRUE(Src(second)->isPlaying());
    EXPECT_EQ(sm->soundSFX.size(), 1u);
}

TEST_F(SoundFixture, ClearAllForgetsTablesButKeepsObjects) {
    eng::SceneObject* o = sm->playSoundSFX(SOUND_NAME::Button);
    sm->clearAll();
    EXPECT_TRUE(sm->soundSFX.empty());
    EXPECT_TRUE(eng::Ref<eng::SceneObject>(o).get());
    sm->playSoundSFX(SOUND_NAME::Button);
    // The first Button object is still a child but no longer in the table, so the replay can't
    // find it and makes another: one kept plus one new is 2.
    EXPECT_EQ(sm->object().transform().childCount(), 2u);
}

TEST_F(SoundFixture, ButtonOperationPlaysTheClick) {
    // The click is reached here by its registered string, and further down by calling the static
    // method directly.
    EXPECT_TRUE(world.operations().Call("SoundManager.onClick_Button"));
    EXPECT_EQ(started, std::vector<std::string>{"Sound/button"});
    eng::Destroy(&sm->object());
    world.Frame(0.016f);
    SoundManager::onClick_Button(); // no manager: nothing happens
    // Still the one start from the first click; the call without a manager added none.
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(SoundFixture, NoneAndUnknownIdsPlaySilently) {
    // An object is returned even for None and for a value outside the enum, so callers get a
    // non-null result; with no clip, no start is reported.
    ASSERT_TRUE(sm->playSoundSFX(SOUND_NAME::None));
    ASSERT_TRUE(sm->playSoundSFX(SOUND_NAME(42)));
    EXPECT_TRUE(started.empty());
}

} // namespace
