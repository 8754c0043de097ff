// The keeper's body moves as a body: across a whole dive (the stance, the dive
// however it starts, a touch of the ball, the getting up, the next turn's
// stance) no bone, no vertex of its skin and no hand weight jumps from one shown
// frame to the next.
#include "KeeperFixture.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/render/Mesh.h"
#include "match/GoalDetermine.h"
#include <algorithm>

namespace {

constexpr float kFrame = 1 / 60.f;
// The most a bone may travel in one frame at 60 fps (15 m/s: a glove swinging up at full
// stretch while the body eases into a dive that started late; a snap of pose moves a
// hand 0.4 to 0.6 m in one frame), and the most a hand weight may change.
constexpr float kMaxBoneStep = 0.25f;
constexpr float kMaxWeightStep = 0.12f;
const char* const kBones[] = {"hips", "head", "hand_l", "hand_r", "foot_l", "foot_r"};

struct Jumps {
    float bone = 0, skin = 0, weight = 0;
    std::string worst, worstSkin;
};

} // namespace

class KeeperMotion : public KeeperScene {
protected:
    std::vector<eng::Transform*> bones;
    void SetUp() override {
        KeeperScene::SetUp();
        for (const char* name : kBones) {
            eng::SceneObject* b = nullptr;
            std::vector<eng::Transform*> stack{&kw.keeper->transform()};
            while (!stack.empty() && !b) {
                eng::Transform* t = stack.back();
                stack.pop_back();
                if (t->object().name() == name) b = &t->object();
                for (auto* c : t->children()) stack.push_back(c);
            }
            ASSERT_TRUE(b) << name;
            bones.push_back(&b->transform());
        }
        skins = kw.keeper->object().GetComponentsInChildren<eng::anim::SkinnedMesh>(true);
        ASSERT_FALSE(skins.empty()) << "the keeper wears a skinned body";
    }
    std::vector<eng::anim::SkinnedMesh*> skins;
    // Every vertex of the skinned body, where it is drawn, relative to the keeper: the
    // finest level and the coarsest (drawn when the keeper is small on screen).
    std::vector<eng::Vec3> SampleSkin() {
        const eng::Vec3 root = kw.keeper->transform().position();
        std::vector<eng::Vec3> now;
        for (auto* s : skins) {
            for (size_t level : {size_t(0), s->levelCount() - 1}) {
                s->UseLevel(level);
                s->Deform(); // headless, the skin takes the bones' places only when asked
                const eng::Mat4& m = s->transform().localToWorld();
                for (const eng::Vec3& p : s->levelMesh(level)->positions) now.push_back(eng::Vec3(m * eng::Vec4(p, 1)) - root);
            }
            s->UseLevel(0);
        }
        return now;
    }
    // Frames of 1/60 s, the largest per-frame change of the bones' local-to-keeper places
    // (the keeper's own slide across the goal is its root moving, not a jump of the body)
    // and of the two applied hand weights.  `midway` runs once after `touchAt` frames.
    std::vector<eng::Vec3> Sample() {
        const eng::Vec3 root = kw.keeper->transform().position();
        std::vector<eng::Vec3> now;
        for (auto* b : bones) now.push_back(b->position() - root);
        return now;
    }
    // Frames of 1/60 s from the pose shown now: the largest per-frame change of the bones'
    // places relative to the keeper (its slide across the goal is the root moving, not a
    // jump of the body) and of the two applied hand weights.  The ball touches the keeper
    // before frame `touchAt`.
    Jumps Run(int frames, int touchAt = -1) {
        Jumps j;
        std::vector<eng::Vec3> last = Sample(), lastSkin = SampleSkin();
        float lastW[2] = {animator().GetIKAppliedWeight(eng::anim::IKGoal::LeftHand),
                          animator().GetIKAppliedWeight(eng::anim::IKGoal::RightHand)};
        for (int f = 0; f < frames; ++f) {
            if (f == touchAt) {
                eng::Contact touch;
                touch.other = ball;
                kw.keeper->OnContactEnter(touch);
            }
            world.Frame(kFrame);
            const std::vector<eng::Vec3> now = Sample();
            const float w[2] = {animator().GetIKAppliedWeight(eng::anim::IKGoal::LeftHand),
                                animator().GetIKAppliedWeight(eng::anim::IKGoal::RightHand)};
            for (size_t i = 0; i < now.size(); ++i) {
                const float d = glm::length(now[i] - last[i]);
                if (d > j.bone) {
                    j.bone = d;
                    j.worst = std::string(kBones[i]) + " at frame " + std::to_string(f) + " (" + std::to_string(d) + " m)";
                }
            }
            const std::vector<eng::Vec3> skin = SampleSkin();
            for (size_t i = 0; i < skin.size(); ++i) {
                const float d = glm::length(skin[i] - lastSkin[i]);
                if (d > j.skin) {
                    j.skin = d;
                    j.worstSkin = "vertex " + std::to_string(i) + " at frame " + std::to_string(f) + " (" + std::to_string(d) + " m)";
                }
            }
            lastSkin = skin;
            for (int h = 0; h < 2; ++h) j.weight = std::max(j.weight, std::fabs(w[h] - lastW[h]));
            last = now;
            lastW[0] = w[0];
            lastW[1] = w[1];
        }
        return j;
    }
};

TEST_F(KeeperMotion, NoBoneOrHandWeightJumpsAcrossADive) {
    struct Case {
        const char* what;
        int level;
        eng::Vec3 from, vel, target;
        int touchAt;
    };
    const Case cases[] = {
        {"far high dive to the left", 3, {0, 1, -20}, {0, 0, 25}, {2.6f, 1.8f, 0}, -1},
        {"low dive to the right", 12, {0, 0.3f, -20}, {0, 0, 25}, {-1.8f, 0.3f, 0}, -1},
        {"centre crouch", 6, {0, 0.3f, -20}, {0, 0, 25}, {0.2f, 0.3f, 0}, -1},
        {"late kick: the dive starts part-way", 12, {0, 1, -5}, {0, 0, 25}, {2, 1, 0}, -1},
        {"the ball touches the hands mid-dive", 12, {0, 1, -12}, {0, 0, 20}, {1.3f, 1, 0}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kw.level->setLevel(c.level);
        Run(30); // settle into the stance
        Kick(c.from, c.vel, c.target);
        Jumps j = Run(150, c.touchAt); // the dive, the getting up and the stance again
        EXPECT_TRUE(kw.keeper->_isJumped);
        EXPECT_LT(j.bone, kMaxBoneStep) << j.worst;
        EXPECT_LT(j.skin, kMaxBoneStep) << j.worstSkin;
        EXPECT_LT(j.weight, kMaxWeightStep);
        // The next turn puts the keeper back in its stance without a snap either.
        GoalDetermine::EventFinishShoot.Raise(true, Area::Normal);
        kw.fly->reset();
        kw.keeper->reset();
        j = Run(30);
        EXPECT_LT(j.bone, kMaxBoneStep) << "after the reset: " << j.worst;
        EXPECT_LT(j.skin, kMaxBoneStep) << "after the reset: " << j.worstSkin;
    }
}

TEST_F(KeeperMotion, WithoutEasingALateDiveSnaps) {
    // The bound above is tight enough to see the snap a direct switch of pose gives.
    animator().playBlend = 0;
    animator().ikWeightRate = 0;
    kw.level->setLevel(12);
    Run(30);
    Kick({0, 1, -5}, {0, 0, 25}, {2, 1, 0});
    const Jumps j = Run(60);
    EXPECT_GT(j.bone, 1.5f * kMaxBoneStep);
    EXPECT_GT(j.skin, 1.5f * kMaxBoneStep) << "the skin snaps with the bones";
}
