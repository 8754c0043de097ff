// The keeper's dives read as dives with weight: across every blend of the sideways
// dive the body rolls over towards the ball without ever turning back to upright in
// the air, falls onto its side with hip and shoulder on the grass (never into it) and
// stays down until it gets up; between kicks it stands ready (knees bent, hands in
// front) and never holds its arms straight out to the sides.
#include "KeeperFixture.h"
#include "engine/physics/Collider.h"
#include "match/GoalKeeperGrounding.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float kFrame = 1 / 60.f;
constexpr float kGround = 0.05f;  // m: within this of the grass counts as on it
// m: the most a part may sink into the grass: in the take-off, where a cross-fade from the
// stance bends a shin down (the dive's flight, which decides the saves, as it is), and from
// the end of the flight on (the fall, lying, getting up).
constexpr float kTurfTakeOff = 0.13f;
constexpr float kTurf = 0.03f; // the shins' ends at the ankles in the stance's dip (the boots in the turf)
// Getting up, a foot, knee or hand within this of the grass rests on it, and then moves
// less than this in a frame along the grass (0.7 m/s: slower than any slide reads).
constexpr float kOnGrass = 0.03f;    // m
constexpr float kPlantedStep = 0.012f; // m per 1/60 s

eng::Transform* Bone(eng::SceneObject& root, const char* name) { return root.transform().FindBelow(name); }


// Both upper arms straight out from the shoulders, square to the torso: the "T".
bool ArmsStraightOut(eng::SceneObject& keeper) {
    const eng::Vec3 up = Bone(keeper, "chest")->up();
    const eng::Vec3 side = Bone(keeper, "chest")->right();
    for (const char* s : {"l", "r"}) {
        const eng::Vec3 shoulder = Bone(keeper, fmt::format("upperarm_{}", s).c_str())->position();
        const eng::Vec3 elbow = Bone(keeper, fmt::format("forearm_{}", s).c_str())->position();
        const eng::Vec3 arm = glm::normalize(elbow - shoulder);
        const float outwards = glm::dot(arm, side) * (s[0] == 'l' ? 1.0f : -1.0f);
        if (std::fabs(glm::dot(arm, up)) > 0.34f || outwards < 0.8f) return false; // within 20 degrees of square
    }
    return true;
}

} // namespace

class KeeperDive : public KeeperScene {
protected:
    eng::SceneObject& Keeper() { return kw.keeper->object(); }
    float Lowest(const char* part) {
        eng::Transform* t = Bone(Keeper(), part);
        return t ? GoalKeeperGrounding::LowestOf(t->object()) : 1e9f;
    }
    float LowestOfBody() {
        float low = 1e9f;
        for (auto* c : Keeper().GetComponentsInChildren<eng::Collider>(true)) low = std::min(low, GoalKeeperGrounding::LowestOf(c->object()));
        return low;
    }
    std::string DeepestPart() {
        float low = 1e9f;
        std::string name;
        for (auto* c : Keeper().GetComponentsInChildren<eng::Collider>(true))
            if (GoalKeeperGrounding::LowestOf(c->object()) < low) {
                low = GoalKeeperGrounding::LowestOf(c->object());
                name = c->object().name();
            }
        return name;
    }
    // The chest's lean from the vertical towards +x (side +1) or -x (side -1), degrees.
    float Roll(float side) {
        const eng::Vec3 up = Bone(Keeper(), "chest")->up();
        return glm::degrees(std::asin(std::clamp(up.x * side, -1.0f, 1.0f)));
    }
};

// The lowest point of a foot (its boot's sole), a knee or a glove, and where it is.
struct Contact { const char* bone; float below; bool collider; };
const Contact kContacts[] = {{"foot_l", 0.045f, false}, {"foot_r", 0.045f, false}, {"shin_l", 0.07f, false},
                             {"shin_r", 0.07f, false},  {"hand_l_body", 0, true},   {"hand_r_body", 0, true}};

// The dive clips themselves, blend by blend: the keeper's own feeding is off, so the
// blend holds still through the dive, the fall and the getting up.
TEST_F(KeeperDive, EveryBlendRollsOverFallsOntoItsSideAndStaysDownUntilItGetsUp) {
    kw.keeper->SetEnabled(false);
    for (int level : {2, 12}) {
        kw.level->setLevel(level);
        for (float dir : {0.0f, 1.0f})
            for (float dist : {0.0f, 0.5f, 1.0f})
                for (float h : {0.0f, 0.5f, 1.0f}) {
                    SCOPED_TRACE(fmt::format("level {} direction {} distance {} height {}", level, dir, dist, h));
                    const float side = dir > 0.5f ? 1.0f : -1.0f;
                    animator().Play("idle", 0, 0);
                    for (int i = 0; i < 40; ++i) world.Frame(kFrame);
                    animator().SetFloat("direction", dir);
                    animator().SetFloat("distance", dist);
                    animator().SetFloat("height", h);
                    animator().Play("save", 0, 0);
                    float lastRoll = Roll(side), deepest = 1e9f, deepestAfter = 1e9f;
                    std::string deepestWhere;
                    bool landed = false, gotUp = false, wasInLanding = false;
                    // Where each contact part was last frame, when it rested on the grass.
                    std::vector<std::optional<eng::Vec3>> resting(std::size(kContacts));
                    float slide = 0;
                    std::string slid;
                    for (int f = 0; f < 300 && !InState("idle"); ++f) {
                        world.Frame(kFrame);
                        // (A cross-fade into the get-up counts as the get-up.)
                        const bool up = InState("get up") || animator().GetNextAnimatorStateInfo().IsName("get up") ||
                                        InState("idle");
                        const bool landing = InState("save end") && !up;
                        if (InState("save") && !animator().IsInTransition()) {
                            deepest = std::min(deepest, LowestOfBody());
                        } else if (LowestOfBody() < deepestAfter) {
                            deepestAfter = LowestOfBody();
                            deepestWhere = fmt::format("frame {} {}", f, DeepestPart());
                        }
                        if (!landed) {
                            // Take-off to landing: the roll towards the ball only grows.
                            const float roll = Roll(side);
                            EXPECT_GE(roll, lastRoll - 0.25f) << "turns back towards upright at frame " << f;
                            lastRoll = roll;
                            landed = Lowest("hips_body") < kGround && Lowest("chest_body") < kGround;
                            if (landed) {
                                EXPECT_GT(roll, 60.0f) << "lands on its side";
                            }
                        } else if (!up) {
                            // Down until the get-up begins.
                            EXPECT_LT(Lowest("hips_body"), kGround) << "frame " << f;
                        }
                        if (up && !gotUp) {
                            gotUp = true;
                            EXPECT_TRUE(wasInLanding);
                            EXPECT_TRUE(landed) << "on the grass before the end of the dive's fall";
                        }
                        wasInLanding = wasInLanding || landing;
                        for (size_t i = 0; i < std::size(kContacts); ++i) {
                            eng::Transform* t = Bone(Keeper(), kContacts[i].bone);
                            const eng::Vec3 at = t->position();
                            const float low = kContacts[i].collider ? GoalKeeperGrounding::LowestOf(t->object()) : at.y - kContacts[i].below;
                            if (up && resting[i] && low < kOnGrass) {
                                const float d = glm::length(eng::Vec2(at.x - resting[i]->x, at.z - resting[i]->z));
                                if (d > slide) {
                                    slide = d;
                                    slid = fmt::format("{} at frame {}", kContacts[i].bone, f);
                                }
                            }
                            resting[i] = low < kOnGrass ? std::optional(at) : std::nullopt;
                        }
                    }
                    EXPECT_TRUE(gotUp);
                    EXPECT_TRUE(InState("idle")) << "back in the stance";
                    EXPECT_GT(deepest, -kTurfTakeOff) << "no part of the body goes deep into the grass";
                    EXPECT_GT(deepestAfter, -kTurf) << "from the fall on, no part of the body goes into the grass: " << deepestWhere;
                    EXPECT_LT(slide, kPlantedStep) << "getting up, a part resting on the grass slides: " << slid;
                }
    }
}

// A real kick to either side, as the keeper plays it (its own blend, hand IK and slide),
// then the next turn: no bone jumps a frame, and the arms are never held out in a "T"
// for more than 0.3 s outside the dive itself.
TEST_F(KeeperDive, NoArmsStraightOutBetweenDivesAndNoJumps) {
    kw.level->setLevel(7);
    for (float x : {-2.4f, 2.4f}) {
        SCOPED_TRACE(fmt::format("marker at x = {}", x));
        Kick({0, 1, -20}, {0, 0, 25}, {x, 1.2f, 0});
        int heldT = 0, worstT = 0;
        std::vector<eng::Vec3> last;
        float worstStep = 0;
        auto sample = [&] {
            std::vector<eng::Vec3> now;
            const eng::Vec3 root = Keeper().transform().position();
            for (const char* b : {"hips", "head", "hand_l", "hand_r", "foot_l", "foot_r"}) now.push_back(Bone(Keeper(), b)->position() - root);
            if (!last.empty())
                for (size_t i = 0; i < now.size(); ++i) worstStep = std::max(worstStep, glm::length(now[i] - last[i]));
            last = now;
        };
        for (int f = 0; f < 60 * 5; ++f) {
            if (f == 60 * 3) { // the next turn
                kw.fly->reset();
                kw.keeper->reset();
            }
            world.Frame(kFrame);
            sample();
            const bool diving = InState("save") || InState("save center");
            heldT = !diving && ArmsStraightOut(Keeper()) ? heldT + 1 : 0;
            worstT = std::max(worstT, heldT);
        }
        EXPECT_LE(worstT * kFrame, 0.3f);
        EXPECT_LT(worstStep, 0.25f) << "the bound on a bone's step from frame to frame";
        EXPECT_TRUE(InState("idle"));
    }
}

TEST_F(KeeperDive, TheStanceIsReadyWithKneesBentAndHandsInFront) {
    for (int i = 0; i < 90; ++i) world.Frame(kFrame);
    ASSERT_TRUE(InState("idle"));
    eng::SceneObject& k = Keeper();
    const eng::Vec3 root = k.transform().position();
    for (const char* s : {"l", "r"}) {
        SCOPED_TRACE(s);
        const eng::Vec3 hip = Bone(k, fmt::format("thigh_{}", s).c_str())->position();
        const eng::Vec3 knee = Bone(k, fmt::format("shin_{}", s).c_str())->position();
        const eng::Vec3 ankle = Bone(k, fmt::format("foot_{}", s).c_str())->position();
        const float bend = glm::degrees(std::acos(glm::dot(glm::normalize(knee - hip), glm::normalize(ankle - knee))));
        EXPECT_GT(bend, 35.0f) << "knees bent";
        const eng::Vec3 hand = Bone(k, fmt::format("hand_{}", s).c_str())->position() - root;
        EXPECT_LT(hand.z, -0.3f) << "hands in front of the body (the keeper faces -z)";
        EXPECT_GT(hand.y, 0.7f);
    }
    // A small sway: the upper body moves, a little.
    const eng::Vec3 a = Bone(k, "head")->position();
    float most = 0;
    for (int i = 0; i < 150; ++i) {
        world.Frame(kFrame);
        most = std::max(most, glm::length(Bone(k, "head")->position() - a));
    }
    EXPECT_GT(most, 0.01f);
    EXPECT_LT(most, 0.1f);
}

// The next turn while he is down on the grass: the keeper's reset fades his pose from
// lying to the stance, which as played swings a leg through the grass; as drawn no part
// goes into it.
TEST_F(KeeperDive, TheNextTurnsFadeFromLyingDrawsNothingInTheGrass) {
    kw.keeper->SetEnabled(false);
    auto* grounding = Keeper().GetComponent<GoalKeeperGrounding>();
    ASSERT_TRUE(grounding);
    auto deepestInTheFade = [&](bool look) {
        grounding->SetEnabled(look);
        animator().Play("idle", 0, 0);
        for (int i = 0; i < 40; ++i) world.Frame(kFrame);
        animator().SetFloat("direction", 1);
        animator().SetFloat("distance", 1);
        animator().SetFloat("height", 0);
        animator().Play("save", 0, 0);
        for (int f = 0; f < 300 && !(InState("save end") && Lowest("hips_body") < kGround); ++f) world.Frame(kFrame);
        EXPECT_TRUE(InState("save end")) << "down on the grass";
        Shoot::EventDidPrepareNewTurn.Raise();
        animator().Play("idle", 0, 0); // the keeper's reset
        float deepest = 1e9f;
        for (int f = 0; f < 30; ++f) {
            world.Step(kFrame);
            deepest = std::min(deepest, LowestOfBody());
            world.Draw();
        }
        return deepest;
    };
    EXPECT_LT(deepestInTheFade(false), -3 * kTurf) << "as played";
    EXPECT_GT(deepestInTheFade(true), -kTurf) << "as drawn";
}
