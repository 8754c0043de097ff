// The keeper's dives lay its body out where the blend asks: at the end of the
// sideways dive the leading glove rises with "height" (0 a ball at 0.3 m, 1 at
// 1.8 m) without going into the grass and reaches further the further the dive,
// and the catch in the middle of the centre dive holds the gloves together
// before the chest.
#include "KeeperFixture.h"
#include <fmt/format.h>

namespace {
eng::SceneObject* Bone(eng::SceneObject& root, const std::string& name) {
    eng::Transform* t = root.transform().FindBelow(name);
    return t ? &t->object() : nullptr;
}
} // namespace

// The sideways dive's end pose, as the clone holds it for the blend parameters.
TEST_F(KeeperScene, SidewaysDivesEndLaidOutAtTheBlendsHeight) {
    eng::SceneObject& clone = kw.clone->object();
    auto* a = clone.GetComponent<eng::anim::Animator>();
    ASSERT_TRUE(a);
    for (float dir : {0.0f, 1.0f}) {
        float reach[2] = {0, 0};
        for (float dist : {0.0f, 1.0f}) {
            float last = -1;
            for (float h : {0.0f, 0.5f, 1.0f}) {
                SCOPED_TRACE(fmt::format("direction {} distance {} height {}", dir, dist, h));
                a->SetFloat("direction", dir);
                a->SetFloat("distance", dist);
                a->SetFloat("height", h);
                world.Frame(1 / 60.f);
                const eng::Vec3 root = clone.transform().position();
                const eng::SceneObject* lead = dir > 0.5f ? kw.clone->_pointLeft.get() : kw.clone->_pointRight.get();
                ASSERT_TRUE(lead);
                const eng::Vec3 glove = lead->transform().position() - root;
                const float hips = Bone(clone, "hips")->transform().position().y - root.y;
                const float head = Bone(clone, "head")->transform().position().y - root.y;
                EXPECT_GT(glove.y, 0.05f) << "the leading glove stays out of the grass";
                EXPECT_GT(head, 0.3f);
                EXPECT_GT(glove.y, last + 0.3f) << "higher for a higher ball";
                last = glove.y;
                if (h == 0) {
                    EXPECT_LT(hips, 0.45f) << "a low dive lays the body along the grass";
                }
                if (h == 1) {
                    EXPECT_GT(hips, 1.0f) << "a high dive lifts it";
                }
                EXPECT_GT(glove.x * (dir > 0.5f ? 1 : -1), 0.8f) << "towards the dive's side";
                reach[int(dist)] = std::max(reach[int(dist)], std::fabs(glove.x));
            }
        }
        EXPECT_GT(reach[1], reach[0] + 0.5f) << "a far dive reaches further";
    }
}

// The centre dive by height: a crouch for a low ball, the catch at the chest, a jump with the
// arms up for a high one.
TEST_F(KeeperScene, CentreDiveCrouchesCatchesOrJumps) {
    auto* k = kw.keeper->object().GetComponent<eng::anim::Animator>();
    kw.keeper->SetEnabled(false); // it would feed its own parameters
    k->playBlend = 0;
    eng::SceneObject& keeper = kw.keeper->object();
    for (float h : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(fmt::format("height {}", h));
        k->SetFloat("height", h);
        k->Play("save center", 0, 0.9f);
        world.Frame(1 / 60.f);
        const eng::Vec3 root = keeper.transform().position();
        const eng::Vec3 l = Bone(keeper, "hand_l")->transform().position() - root;
        const eng::Vec3 r = Bone(keeper, "hand_r")->transform().position() - root;
        if (h == 0) {
            EXPECT_LT(std::max(l.y, r.y), 0.9f);
        }
        if (h == 1) {
            EXPECT_GT(std::min(l.y, r.y), 2.0f);
        }
        if (h == 0.5f) {
            EXPECT_LT(glm::length(l - r), 0.4f) << "the gloves together, holding the ball";
            EXPECT_LT(std::max(l.z, r.z), -0.3f) << "before the chest";
            EXPECT_GT(std::min(l.y, r.y), 0.9f);
            EXPECT_LT(std::max(l.y, r.y), 1.5f);
        }
    }
}
