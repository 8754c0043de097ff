// The crowd under the match follows the play at a bounded pace, in real time;
// the player's sound switches are kept across runs in their own two keys.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Build.h"
#include "flow/PrefKeys.h"
#include "flow/SoundSettings.h"
#include "match/CrowdBed.h"
#include "match/GoalDetermine.h"
#include "match/Shoot.h"
#include "match/SoundManager.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>

namespace {

constexpr float kDt = 1 / 60.f;

struct CrowdFixture : ::testing::Test {
    eng::World world;
    SoundManager* sm = nullptr;
    CrowdBed* bed = nullptr;
    float maxStep = 0;
    void SetUp() override {
        world.log().SetMuted(true);
        sm = world.CreateObject("SoundManager")->AddComponent<SoundManager>();
        bed = world.CreateObject("CrowdBed")->AddComponent<CrowdBed>();
        world.Frame(kDt);
    }
    eng::AudioSource* Track() {
        auto it = sm->soundBG.find(SOUND_NAME::BG_Crowd);
        return it != sm->soundBG.end() && it->second ? it->second->GetComponent<eng::AudioSource>() : nullptr;
    }
    void Run(float seconds) {
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
            const float before = bed->level();
            world.Frame(kDt);
            maxStep = std::max(maxStep, std::fabs(bed->level() - before));
        }
    }
};

TEST_F(CrowdFixture, StirsAtTheKickRoarsAtAGoalSinksAtAMissAndSettles) {
    ASSERT_NE(Track(), nullptr) << "the crowd plays as the background track";
    EXPECT_EQ(sm->currentThemeSound, SOUND_NAME::BG_Crowd);
    EXPECT_TRUE(Track()->loop());
    EXPECT_FLOAT_EQ(bed->level(), bed->calmLevel);
    struct Case { bool goal; float peak; };
    for (const Case c : {Case{true, bed->goalLevel}, Case{false, bed->missLevel}}) {
        Shoot::EventShoot.Raise();
        Run(1.0f);
        EXPECT_FLOAT_EQ(bed->level(), bed->shotLevel);
        // Slow motion near the goal does not slow the crowd.
        eng::Time::SetTimeScale(0.1f);
        GoalDetermine::EventFinishShoot.Raise(c.goal, c.goal ? Area::Normal : Area::None);
        Run(c.goal ? 0.6f : 1.3f);
        eng::Time::SetTimeScale(1);
        EXPECT_NEAR(bed->level(), c.peak, 1e-4f) << (c.goal ? "goal" : "miss");
        EXPECT_NEAR(Track()->volume(), bed->level(), 1e-4f);
        // The next turn comes before the roar or the hush is over; then back to the murmur.
        Shoot::EventDidPrepareNewTurn.Raise();
        EXPECT_FLOAT_EQ(bed->target(), c.peak);
        Run(6.0f);
        EXPECT_FLOAT_EQ(bed->level(), bed->calmLevel);
    }
    // Never a jump: at most the rise rate's worth in one frame.
    EXPECT_LE(maxStep, bed->riseRate * kDt + 1e-5f);
}

TEST(SoundSwitches, KeptAcrossRunsInTheirOwnKeys) {
    const std::string file = (std::filesystem::temp_directory_path() / "fk-sound-switches.sqlite3").string();
    std::remove(file.c_str());
    auto run = [&](auto&& body) {
        eng::World world;
        world.log().SetMuted(true);
        eng::PrefStore* prefs = world.SetService(std::make_unique<eng::PrefStore>(file));
        auto* sm = world.CreateObject("SoundManager")->AddComponent<SoundManager>();
        eng::SceneObject* canvas = eng::ui::MakeCanvas(world, "Canvas", {1920, 1080});
        auto* fx = eng::ui::MakeToggle(canvas, "SetEffects", "SoundSettings.SetEffects", {}, true);
        auto* music = eng::ui::MakeToggle(canvas, "SetMusic", "SoundSettings.SetMusic", {}, true);
        auto* settings = world.CreateObject("SoundSettings")->AddComponent<SoundSettings>();
        settings->effectsToggle = eng::Ref<eng::SceneObject>(&fx->object());
        settings->musicToggle = eng::Ref<eng::SceneObject>(&music->object());
        world.Frame(kDt);
        body(*prefs, *sm, *fx, *music);
    };
    // A fresh install: both on, and no key written just by looking.
    run([](eng::PrefStore& prefs, SoundManager& sm, eng::ui::Toggle& fx, eng::ui::Toggle& music) {
        EXPECT_TRUE(sm.IsSFXOn());
        EXPECT_TRUE(sm.IsBGMusicOn());
        EXPECT_TRUE(fx.isOn && music.isOn);
        EXPECT_EQ(prefs.GetInt(PrefKeys::SoundEffectsOff), 0);
        // The player switches the music off with its toggle (as a press would).
        music.Set(false);
        EXPECT_FALSE(sm.IsBGMusicOn());
        EXPECT_TRUE(sm.IsSFXOn());
        EXPECT_EQ(prefs.GetInt(PrefKeys::MusicOff), 1);
    });
    // The next start: music still off, shown off; effects switched off through the operation.
    run([](eng::PrefStore& prefs, SoundManager& sm, eng::ui::Toggle& fx, eng::ui::Toggle& music) {
        EXPECT_FALSE(sm.IsBGMusicOn());
        EXPECT_FALSE(music.isOn);
        EXPECT_TRUE(fx.isOn);
        ASSERT_TRUE(sm.world().operations().Call("SoundSettings.SetEffects", eng::OpArg(0)));
        EXPECT_FALSE(sm.IsSFXOn());
        EXPECT_EQ(prefs.GetInt(PrefKeys::SoundEffectsOff), 1);
    });
    run([](eng::PrefStore& prefs, SoundManager& sm, eng::ui::Toggle& fx, eng::ui::Toggle&) {
        EXPECT_FALSE(sm.IsSFXOn());
        EXPECT_FALSE(fx.isOn);
        // Back on; the saved progress keys are left alone.
        fx.Set(true);
        EXPECT_TRUE(sm.IsSFXOn());
        EXPECT_EQ(prefs.GetInt(PrefKeys::SoundEffectsOff), 0);
        EXPECT_EQ(prefs.GetInt(PrefKeys::Coins), 0);
        EXPECT_EQ(prefs.GetInt(PrefKeys::SetState), 0);
    });
    std::remove(file.c_str());
}

} // namespace
