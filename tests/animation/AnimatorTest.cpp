/*
 * Checks key-frame curves and clips, the state machine that plays them, two-bone limb solving and
 * the recorder, mostly through a figure with one arm. The clips turn the shoulder about z, so
 * states, blends and playback can be read back as one angle. A test builds a Controller, which
 * Figure::Use finalizes before the animator receives it; then parameters or Play choose the state,
 * and time moves by calls to Update or by whole world frames. State, parameters and recording
 * carry over between steps, so the order of steps inside a test matters.
 */
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Curve.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <cmath>
#include "tests/support/TestWorld.h"

using namespace eng;
using namespace eng::anim;

namespace {

// Rotation about z in degrees.
Quat RotZ(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 0, 1)); }
// Undoes RotZ: for a turn about z the quaternion holds the sine and cosine of half the angle, so
// 90 degrees comes back as 2 * 45. It ignores x and y, and -q, though the same turn, would read as
// -270.
float AngleZ(const Quat& q) { return glm::degrees(2 * std::atan2(q.z, q.w)); }

// Two keys on one track, whose name must match the figure's bone. Equal angles give a still pose,
// which lets a test recognise a state or a blend weight by its angle.
std::shared_ptr<Clip> TurnClip(std::string name, float fromDeg, float toDeg, float length, bool loop) {
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->Track("shoulder").rotations = {{0, RotZ(fromDeg)}, {length, RotZ(toDeg)}};
    return c;
}

// A figure with one arm: shoulder at 1.5 m, upper arm and forearm 0.3 m each along +x.
struct Figure {
    support::TestWorld tw_; // first: `world` and `log` refer into it
    World& world = tw_.world();
    SceneObject* root;
    Transform* shoulder;
    Transform* elbow;
    Transform* hand;
    Animator* animator;
    std::vector<std::string>& log = tw_.log.lines;

    // The clip track and SetLimb refer to these objects by name. With no rotation the hand rests
    // at (0.6, 1.5, 0), which the IK test counts on.
    Figure() {
        AnimationSystem::Ensure(world);
        root = world.CreateObject("Figure");
        auto* s = world.CreateObject("shoulder", root);
        s->transform().SetLocalPosition({0, 1.5f, 0});
        auto* e = world.CreateObject("elbow", s);
        e->transform().SetLocalPosition({0.3f, 0, 0});
        auto* h = world.CreateObject("hand", e);
        h->transform().SetLocalPosition({0.3f, 0, 0});
        shoulder = &s->transform();
        elbow = &e->transform();
        hand = &h->transform();
        animator = root->AddComponent<Animator>();
        animator->skeleton().SetLimb(IKGoal::LeftHand, "shoulder", "elbow", "hand");
    }
    void Use(std::shared_ptr<Controller> c) {
        std::string err;
        // ASSERT_TRUE returns from Use only: after a failed Finalize the test itself goes on, with
        // no new controller set.
        ASSERT_TRUE(c->Finalize(&err)) << err;
        animator->SetController(c);
    }
};

// The order of adding gives the state indices, and the swap test uses that: index 2 is move right.
// The first state, idle, is where a figure starts. No transition leads to save, so tests enter it
// with Play.
std::shared_ptr<Controller> StepController() {
    auto c = std::make_shared<Controller>();
    c->name = "steps";
    c->AddInt("move");
    c->AddState("idle", Motion::FromClip(TurnClip("idle", 0, 0, 2, true)));
    c->AddState("move left", Motion::FromClip(TurnClip("left", 10, 10, 1, true)));
    c->AddState("move right", Motion::FromClip(TurnClip("right", -10, -10, 1, true)));
    c->AddState("save", Motion::FromClip(TurnClip("save", 0, 90, 1, false)));
    c->AddState("get up", Motion::FromClip(TurnClip("up", 90, 0, 0.5f, false)));
    auto cond = [](int v) { return Condition{"move", ConditionMode::Equals, float(v)}; };
    c->AddTransition("idle", "move left").conditions = {cond(-1)};
    c->AddTransition("idle", "move right").conditions = {cond(1)};
    // Any value but -1 leads back to idle, so a change from -1 to 1 passes through idle and takes
    // two updates.
    c->AddTransition("move left", "idle").conditions = {{"move", ConditionMode::NotEqual, -1}};
    c->AddTransition("move right", "idle").conditions = {{"move", ConditionMode::NotEqual, 1}};
    auto& end = c->AddTransition("save", "get up");
    end.hasExitTime = true;
    auto& back = c->AddTransition("get up", "idle");
    back.hasExitTime = true;
    return c;
}

} // namespace

TEST(Curve, HoldsEndsAndInterpolates) {
    Curve lin = Curve::Linear(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(lin(-1), 0);
    EXPECT_NEAR(lin(0.25f), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(lin(2), 1);
    Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease(0.5f), 0.5f, 1e-5f);
    EXPECT_LT(ease(0.1f), 0.1f); // flat start
    EXPECT_FLOAT_EQ(Curve()(0.3f), 0);
}

TEST(Animator, SamplesClipByTimeAndLoops) {
    Figure f;
    auto c = std::make_shared<Controller>();
    c->AddState("turn", Motion::FromClip(TurnClip("turn", 0, 90, 1, true)));
    f.Use(c);
    f.animator->Update(0.25f);
    EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), 22.5f, 0.1f);
    f.animator->Update(1.0f); // 1.25 cycles: wraps to a quarter again
    EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), 22.5f, 0.1f);
    // The reported time keeps counting whole cycles; only the pose wraps.
    EXPECT_NEAR(f.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-4f);
    // Bones without a track keep their bind pose.
    EXPECT_NEAR(glm::length(f.elbow->localPosition() - Vec3(0.3f, 0, 0)), 0, 1e-6f);
}

TEST(Animator, BlendsNestedMotionsByFloatParameters) {
    Figure f;
    auto c = std::make_shared<Controller>();
    c->AddFloat("direction", 0);
    c->AddFloat("height", 0);
    // The inner blend mixes by direction, and its result is one end of the outer blend by height.
    // Lengths are mixed like angles: direction 1 and height 0.5 give (60 + 90) / 2 = 75 degrees
    // and (2 + 3) / 2 = 2.5 s. A direction of -3 is held at the first entry.
    auto low = Motion::Blend("direction", {{0, Motion::FromClip(TurnClip("a", 0, 0, 1, false))},
                                           {1, Motion::FromClip(TurnClip("b", 60, 60, 2, false))}});
    auto high = Motion::FromClip(TurnClip("c", 90, 90, 3, false));
    c->AddState("save", Motion::Blend("height", {{0, low}, {1, high}}));
    f.Use(c);

    struct Case { float direction, height, angle, length; };
    for (const Case& k : {Case{0, 0, 0, 1}, Case{1, 0, 60, 2}, Case{0.5f, 0, 30, 1.5f},
                          Case{0.5f, 1, 90, 3}, Case{1, 0.5f, 75, 2.5f}, Case{-3, 0, 0, 1}}) {
        f.animator->SetFloat("direction", k.direction);
        f.animator->SetFloat("height", k.height);
        f.animator->Evaluate();
        EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), k.angle, 0.2f) << k.direction << "," << k.height;
        EXPECT_NEAR(f.animator->GetCurrentAnimatorStateInfo().length, k.length, 1e-4f);
    }
}

TEST(Animator, IntegerConditionsAndEndOfStateTransitions) {
    Figure f;
    f.Use(StepController());
    auto is = [&](const char* s) { return f.animator->GetCurrentAnimatorStateInfo(0).IsName(s); };
    EXPECT_TRUE(is("idle"));
    f.animator->SetInteger("move", -1);
    f.animator->Update(0.01f);
    EXPECT_TRUE(is("move left"));
    f.animator->SetInteger("move", 1); // no transition between the steps directly
    f.animator->Update(0.01f);
    EXPECT_TRUE(is("idle"));
    f.animator->Update(0.01f);
    EXPECT_TRUE(is("move right"));
    f.animator->SetInteger("move", 0);
    f.animator->Update(0.01f);
    EXPECT_TRUE(is("idle"));

    // Play changes state at once, without an update. From 0.5 of this 1 s clip, 0.4 s more reaches
    // 0.9 and the next 0.2 s passes the end; get up lasts 0.5 s, so 0.6 s finishes it too.
    f.animator->Play("save", 0, 0.5f);
    EXPECT_TRUE(is("save"));
    EXPECT_FLOAT_EQ(f.animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
    f.animator->Update(0.4f);
    EXPECT_TRUE(is("save")); // 0.9 of the dive
    f.animator->Update(0.2f);
    EXPECT_TRUE(is("get up"));
    f.animator->Update(0.6f);
    EXPECT_TRUE(is("idle"));
}

TEST(Animator, StateInfoHashLengthAndUnknownNames) {
    Figure f;
    f.Use(StepController());
    f.animator->Play("get up");
    StateInfo info = f.animator->GetCurrentAnimatorStateInfo();
    EXPECT_EQ(info.shortNameHash, StringToHash("get up"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.IsName("idle"));

    f.animator->Play("no such state");
    // The repeat is deliberate: one warning is expected for the same unknown name, and the current
    // state stays.
    f.animator->Play("no such state");
    f.animator->SetFloat("nope", 1);
    EXPECT_TRUE(f.animator->GetCurrentAnimatorStateInfo().IsName("get up"));
    int warnings = 0;
    for (auto& l : f.log) warnings += l.find("no such state") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(f.animator->GetFloat("nope"), 0);
}

TEST(Animator, ControllerSwapResetsStateAndParameters) {
    Figure f;
    f.Use(StepController());
    f.animator->SetInteger("move", 1);
    f.animator->Play("save", 0, 0.3f);
    auto other = StepController();
    other->parameters[0].defaultInt = 0;
    other->states[2].speed = 2;
    // With move reset to 0, the transition from state 2 back to idle has its condition met, but no
    // update runs before the checks, so the animator is still in move right.
    other->defaultState = 2;
    ASSERT_TRUE(other->Finalize());
    f.animator->SetController(other);
    EXPECT_EQ(f.animator->GetInteger("move"), 0);
    StateInfo info = f.animator->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("move right"));
    EXPECT_FLOAT_EQ(info.length, 0.5f); // 1 s clip at double speed
    EXPECT_FLOAT_EQ(info.normalizedTime, 0);
}

TEST(Animator, FrozenStateHoldsItsPoseAndReportsItsLength) {
    Figure f;
    auto c = std::make_shared<Controller>();
    int s = c->AddState("save", Motion::FromClip(TurnClip("save", 0, 90, 1.2f, false)), 1.5f);
    c->states[s].frozen = true;
    // An offset of one cycle puts the frozen state at the end of its clip, 90 degrees, and the 0.6
    // s of updates do not move it. The length still follows the speed: 1.2 / 1.5 = 0.8 s.
    c->states[s].cycleOffset = 1;
    f.Use(c);
    f.animator->Update(0.3f);
    f.animator->Update(0.3f);
    StateInfo info = f.animator->GetCurrentAnimatorStateInfo();
    EXPECT_FLOAT_EQ(info.normalizedTime, 1);
    EXPECT_NEAR(info.length, 0.8f, 1e-5f);
    EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), 90, 0.1f);
}

TEST(Animator, RunsInTheFrameOnlyWhileEnabledAndRestartsOnReenable) {
    Figure f;
    f.Use(StepController());
    f.animator->Play("save", 0, 0.2f);
    f.world.Frame(0.1f);
    EXPECT_NEAR(f.animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.3f, 1e-4f);
    f.animator->SetEnabled(false);
    f.world.Frame(0.1f);
    EXPECT_NEAR(f.animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.3f, 1e-4f);
    f.animator->SetEnabled(true);
    // Enabling starts again in the default state rather than resuming save.
    EXPECT_TRUE(f.animator->GetCurrentAnimatorStateInfo().IsName("idle"));
    int moves = 0;
    f.animator->onAnimatorMove.Add(nullptr, [&] { ++moves; });
    f.world.Frame(0.1f);
    EXPECT_EQ(moves, 1);
    Destroy(f.root);
    f.world.Frame(0.1f);
    EXPECT_EQ(AnimationSystem::Ensure(f.world).count(), 0u);
}

TEST(Animator, TwoBoneIKReachesTargetsWithinReach) {
    Figure f;
    auto c = std::make_shared<Controller>();
    c->AddState("idle", Motion::FromClip(TurnClip("idle", 0, 0, 1, true)));
    f.Use(c);
    Vec3 target{0.25f, 1.8f, 0.2f};
    bool ikCalled = false;
    // The handler holds target by reference, so assigning a new target below is enough to move the
    // goal at the next update.
    f.animator->onAnimatorIK.Add(nullptr, [&](int layer) {
        ikCalled = layer == 0;
        f.animator->SetIKPosition(IKGoal::LeftHand, target);
        f.animator->SetIKPositionWeight(IKGoal::LeftHand, 1);
    });
    f.animator->Update(0.02f);
    EXPECT_TRUE(ikCalled);
    EXPECT_LT(glm::length(f.hand->position() - target), 0.005f);
    // Bone lengths are kept.
    EXPECT_NEAR(glm::length(f.elbow->position() - f.shoulder->position()), 0.3f, 1e-4f);
    EXPECT_NEAR(glm::length(f.hand->position() - f.elbow->position()), 0.3f, 1e-4f);

    // Out of reach: the arm stretches towards the target.
    target = {0, 3.5f, 0};
    f.animator->Update(0.02f);
    // The target is 2 m above the shoulder, so the straight arm ends at 1.5 + 0.6 = 2.1.
    EXPECT_NEAR(f.hand->position().y, 2.1f, 0.01f);
    EXPECT_NEAR(f.hand->position().x, 0, 0.02f);

    // Half weight lands between the animated and the solved pose; zero leaves the pose.
    target = {0.25f, 1.8f, 0.2f};
    // Left in place, the handler would set the weight back to 1 during an update and undo the
    // values set here.
    f.animator->onAnimatorIK.Clear();
    f.animator->SetIKPosition(IKGoal::LeftHand, target);
    f.animator->SetIKPositionWeight(IKGoal::LeftHand, 0.5f);
    f.animator->Update(0.02f);
    const float half = glm::length(f.hand->position() - target);
    EXPECT_GT(half, 0.01f);
    EXPECT_LT(half, glm::length(Vec3(0.6f, 1.5f, 0) - target));
    f.animator->SetIKPositionWeight(IKGoal::LeftHand, 0);
    f.animator->Update(0.02f);
    EXPECT_LT(glm::length(f.hand->position() - Vec3(0.6f, 1.5f, 0)), 1e-4f);
}

TEST(Animator, RecorderPlaysBackByTime) {
    Figure f;
    f.Use(StepController());
    f.animator->Play("save");
    f.animator->StartPlayback(); // nothing recorded: stays offline, with a log line
    EXPECT_EQ(f.animator->recorderMode(), RecorderMode::Offline);
    EXPECT_FALSE(f.log.empty());

    f.animator->StartRecording();
    std::vector<float> angles;
    for (int i = 0; i < 5; ++i) {
        f.animator->Update(0.1f);
        angles.push_back(AngleZ(f.shoulder->localRotation()));
    }
    f.animator->StopRecording();
    EXPECT_FLOAT_EQ(f.animator->recorderStartTime(), 0);
    // The first recorded frame is stamped 0, so five updates of 0.1 s end at 0.4 and angles[i]
    // belongs to time i * 0.1.
    EXPECT_NEAR(f.animator->recorderStopTime(), 0.4f, 1e-5f);
    // The live animator goes on; playback then scrubs the recording.
    f.animator->Update(0.3f);
    f.animator->StartPlayback();
    ASSERT_EQ(f.animator->recorderMode(), RecorderMode::Playback);
    f.animator->SetPlaybackTime(0.2f);
    // In playback the pose comes from the playback time, not from the step passed here: 0.2 gives
    // the 27 degrees of angles[2].
    f.animator->Update(0.1f);
    EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), angles[2], 0.1f);
    EXPECT_TRUE(f.animator->GetCurrentAnimatorStateInfo().IsName("save"));
    f.animator->SetPlaybackTime(0.25f);
    f.animator->Update(0.1f);
    EXPECT_NEAR(AngleZ(f.shoulder->localRotation()), (angles[2] + angles[3]) / 2, 0.2f);
    f.animator->SetPlaybackTime(9); // clamped to the stop time
    EXPECT_NEAR(f.animator->playbackTime(), 0.4f, 1e-5f);
    f.animator->StopPlayback();
    EXPECT_EQ(f.animator->recorderMode(), RecorderMode::Offline);

    // A frame limit keeps only the latest frames.
    f.animator->StartRecording(3);
    // The six frames are stamped 0 to 0.5; the three kept begin at 0.3.
    for (int i = 0; i < 6; ++i) f.animator->Update(0.1f);
    EXPECT_EQ(f.animator->recordedFrames(), 3u);
    EXPECT_NEAR(f.animator->recorderStartTime(), 0.3f, 1e-5f);
}

TEST(Controller, FinalizeRejectsBrokenDefinitions) {
    auto c = std::make_shared<Controller>();
    std::string err;
    EXPECT_FALSE(c->Finalize(&err));
    c->AddInt("move");
    c->AddState("save", Motion::Blend("move", {{0, Motion::FromClip(TurnClip("a", 0, 0, 1, false))}}));
    EXPECT_FALSE(c->Finalize(&err)); // a blend needs a float parameter
    EXPECT_NE(err.find("move"), std::string::npos);
    // Each fault is removed before the next is put in, so a refusal can come only from the new
    // one.
    c->states[0].motion = Motion::FromClip(TurnClip("a", 0, 0, 1, false));
    c->AddTransition("save", "save").conditions = {{"missing", ConditionMode::If, 0}};
    EXPECT_FALSE(c->Finalize(&err));
    c->transitions.clear();
    EXPECT_TRUE(c->Finalize(&err));
}

TEST(Clip, BakedTableMatchesTheKeys) {
    // 170 degrees stays under half a turn, so the shorter way between the two keys is the intended
    // one.
    auto c = TurnClip("turn", 0, 170, 1.3f, false);
    c->Track("shoulder").positions = {{0, Vec3(0)}, {1.3f, Vec3(1, 2, 3)}};
    // Copied before Bake, so the reference values come from the keys alone.
    Clip exact = *c;
    c->Bake(30);
    ASSERT_TRUE(c->baked());
    // 2.0 lies past the 1.3 s length, where both ways of sampling must agree as well.
    for (float t : {0.0f, 0.013f, 0.5f, 0.77f, 1.29f, 1.3f, 2.0f}) {
        size_t row;
        float s;
        c->BakedFrame(t, row, s);
        const Quat q = glm::normalize(c->BakedRotation(0, row, s));
        EXPECT_NEAR(AngleZ(q), AngleZ(Clip::SampleRotation(exact.tracks[0], t)), 0.1f) << t;
        EXPECT_NEAR(glm::length(c->BakedPosition(0, row, s) - Clip::SamplePosition(exact.tracks[0], t)), 0, 1e-4f);
    }
}
