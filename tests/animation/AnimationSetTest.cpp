/*
 * Saves a small animation set to disk, loads it back and compares the two, then makes the loader
 * refuse files that are absent, malformed or incomplete. The round trip goes on to build the
 * loaded rig in a world and run an animator on it, so the loaded data is used as well as compared.
 * The last test looks up controllers, states and parameters by name in the keeper resource.
 */
#include "engine/animation/AnimationSet.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace eng;
using namespace eng::anim;

namespace {
// The process id keeps test runs that overlap from writing the same file, and the tag does so for
// tests within one run.
std::string TempFile(const char* tag) {
    return "/tmp/fk_animset_" + std::to_string(getpid()) + "_" + tag + ".json";
}

AnimationSet SmallSet() {
    AnimationSet set;
    // Bones refer to their parent by name and stand after it in the list; the root has an empty
    // parent name.
    set.rig = {{"hips", "", {0, 1, 0}, {}}, {"arm", "hips", {0.2f, 0.3f, 0}, {}}, {"hand", "arm", {0, -0.3f, 0}, {}}};
    set.limbs["LeftHand"] = {"hips", "arm", "hand"};
    auto clip = std::make_shared<Clip>();
    clip->name = "wave";
    clip->length = 0.5f;
    clip->loop = true;
    clip->Track("arm").rotations = {{0, Quat(1, 0, 0, 0)}, {0.5f, glm::angleAxis(1.0f, Vec3(0, 0, 1))}};
    clip->Track("hips").positions = {{0, Vec3(0, 1, 0)}, {0.5f, Vec3(0, 0.9f, 0)}};
    set.clips["wave"] = clip;
    auto c = std::make_shared<Controller>();
    c->name = "ctrl";
    c->AddFloat("height", 0.25f);
    c->AddInt("move", -1);
    c->AddState("idle", Motion::FromClip(clip));
    int s = c->AddState("save", Motion::Blend("height", {{0, Motion::FromClip(clip)}, {1, Motion::FromClip(clip)}}), 1.5f);
    c->states[s].frozen = true;
    c->states[s].cycleOffset = 1;
    auto& t = c->AddTransition("idle", "save");
    t.conditions = {{"move", ConditionMode::NotEqual, 0}};
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    t.duration = 0.1f;
    c->defaultState = 1;
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
    // to return a set.
    EXPECT_TRUE(c->Finalize());
    set.controllers["ctrl"] = c;
    return set;
}
} // namespace

TEST(AnimationSet, RoundTripsRigClipsAndControllers) {
    const std::string file = TempFile("roundtrip");
    std::string err;
    ASSERT_TRUE(SaveAnimationSet(SmallSet(), file, &err)) << err;
    auto set = LoadAnimationSet(file, &err);
    // Removed before the asserts below, since a failed one leaves the test at once and the file
    // would stay behind.
    std::remove(file.c_str());
    ASSERT_TRUE(set) << err;
    ASSERT_EQ(set->rig.size(), 3u);
    EXPECT_EQ(set->rig[2].parent, "arm");
    EXPECT_EQ(set->limbs.at("LeftHand")[2], "hand");
    const Clip& clip = *set->clips.at("wave");
    EXPECT_TRUE(clip.loop);
    EXPECT_FLOAT_EQ(clip.length, 0.5f);
    EXPECT_TRUE(clip.baked());
    auto c = set->controller("ctrl");
    ASSERT_TRUE(c && c->finalized());
    // The default was stored as index 1, so finding "save" there shows that the order of the
    // states is kept too.
    EXPECT_EQ(c->states[c->defaultState].name, "save");
    EXPECT_FLOAT_EQ(c->states[1].speed, 1.5f);
    EXPECT_TRUE(c->states[1].frozen);
    ASSERT_EQ(c->transitions.size(), 1u);
    EXPECT_EQ(c->transitions[0].conditions[0].mode, ConditionMode::NotEqual);
    EXPECT_FLOAT_EQ(c->transitions[0].exitTime, 0.5f);
    EXPECT_EQ(c->parameters[1].defaultInt, -1);

    // The rig becomes scene objects an animator binds, with its limbs.
    World world;
    world.log().SetMuted(true);
    SceneObject* fig = world.CreateObject("Figure");
    BuildRig(world, *fig, *set);
    auto* a = fig->AddComponent<Animator>();
    a->BindSkeleton(fig->transform());
    ApplyLimbs(a->skeleton(), *set);
    EXPECT_EQ(a->skeleton().size(), 3u);
    EXPECT_TRUE(a->skeleton().limb(IKGoal::LeftHand).valid());
    a->SetController(c);
    // Both children of the blend are the same 0.5 s clip, so the length is 0.5 s at any height;
    // speed 1.5 shortens it to 0.333 s.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().length, 0.5f / 1.5f, 1e-5f);
}

TEST(AnimationSet, RejectsMissingAndBrokenFiles) {
    std::string err;
    EXPECT_FALSE(LoadAnimationSet("/nonexistent/keeper.json", &err));
    EXPECT_NE(err.find("cannot open"), std::string::npos);

    const std::string bad = TempFile("bad");
    { std::ofstream(bad) << "{ not json"; }
    // The temporary stream is destroyed at the end of its own statement, so the text is on disk
    // before this load.
    EXPECT_FALSE(LoadAnimationSet(bad, &err));
    EXPECT_NE(err.find(bad), std::string::npos);

    // A controller naming a clip the file does not hold.
    AnimationSet set = SmallSet();
    // The controller still holds the clip through its own motions, so saving succeeds and the gap
    // shows only on loading.
    set.clips.clear();
    ASSERT_TRUE(SaveAnimationSet(set, bad, &err));
    EXPECT_FALSE(LoadAnimationSet(bad, &err));
    EXPECT_NE(err.find("missing clip 'wave'"), std::string::npos) << err;
    std::remove(bad.c_str());
}

TEST(AnimationSet, GeneratedKeeperResourceHoldsTheFourteenPairs) {
    std::string err;
    auto set = LoadAnimationResource("Keeper/keeper", &err);
    ASSERT_TRUE(set) << err;
    for (int level = 0; level < 14; ++level) {
        auto k = set->controller("GK_Level" + std::to_string(level));
        auto c = set->controller("GKClone_Level" + std::to_string(level));
        ASSERT_TRUE(k && c) << level;
        for (const char* s : {"idle", "move left", "move right", "save", "save center"})
            EXPECT_GE(k->FindState(s), 0) << s;
        for (const char* p : {"direction", "distance", "height", "move"}) {
            EXPECT_GE(k->FindParameter(p), 0) << p;
            EXPECT_GE(c->FindParameter(p), 0) << p;
        }
        EXPECT_EQ(c->states[c->defaultState].name, "save");
    }
}
