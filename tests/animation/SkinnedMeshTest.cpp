// A skinned mesh follows its bones by weight: a vertex on one bone moves rigidly
// with it, a vertex shared by two lies between where each would carry it, the
// drawn mesh changes only when a bone moved by more than a sway too small to
// see, and a bad binding is refused.
#include "engine/animation/SkinnedMesh.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include <gtest/gtest.h>

using namespace eng;
using namespace eng::anim;

namespace {

constexpr float kTol = 1e-4f;

// A figure moved away from the origin with a two-bone arm along -y: the upper bone at
// (0, 1.5, 0) in the figure, the lower one 0.3 m below it; the skin is a child of the figure.
// A world whose frames are shown (a headless one leaves the skin to be deformed on demand).
WorldConfig Shown() {
    WorldConfig c;
    c.headless = false;
    return c;
}

struct SkinnedArm : ::testing::Test {
    World world{Shown()};
    SceneObject* root = nullptr;
    SceneObject* upper = nullptr;
    SceneObject* lower = nullptr;
    SceneObject* skinObj = nullptr;
    std::shared_ptr<Mesh> rest = std::make_shared<Mesh>();

    void SetUp() override {
        world.log().SetMuted(true);
        root = world.CreateObject("Figure");
        root->transform().SetPosition({2, 0, -3});
        upper = world.CreateObject("upper", root);
        upper->transform().SetLocalPosition({0, 1.5f, 0});
        lower = world.CreateObject("lower", upper);
        lower->transform().SetLocalPosition({0, -0.3f, 0});
        skinObj = world.CreateObject("Skin", root);
        // Three vertices: on the upper bone, at the joint (shared), on the lower bone.
        rest->positions = {{0.05f, 1.4f, 0}, {0.05f, 1.2f, 0}, {0.05f, 1.0f, 0}};
        rest->normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        rest->indices = {0, 1, 2};
    }
    std::vector<VertexWeights> Weights() const {
        VertexWeights a, j, b;
        a.bone = {0, 0, 0, 0};
        j.bone = {0, 1, 0, 0};
        j.weight = {0.5f, 0.5f, 0, 0};
        b.bone = {1, 0, 0, 0};
        return {a, j, b};
    }
    SkinnedMesh* Bound() {
        auto* s = skinObj->AddComponent<SkinnedMesh>();
        std::string error;
        EXPECT_TRUE(s->Bind(root->transform(), rest, {"upper", "lower"}, Weights(), &error)) << error;
        return s;
    }
};

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

} // namespace

TEST_F(SkinnedArm, VerticesFollowTheirBonesByWeight) {
    SkinnedMesh* s = Bound();
    auto* r = skinObj->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->mesh, s->restMesh(0)) << "the renderer draws the rest shape";
    EXPECT_EQ(r->pose(), s->pose().get()) << "bent by the pose";
    EXPECT_FALSE(s->mesh()) << "no deformed copy until one is asked for";
    EXPECT_TRUE(s->Deform());
    ExpectNear(s->mesh()->positions[2], {0.05f, 1.0f, 0}, "at rest the shape is the rest shape");

    // Bend the elbow 90 degrees about z: the lower bone's vertex swings round the joint.
    lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    EXPECT_TRUE(s->Deform());
    const Vec3 joint{0, 1.2f, 0};
    ExpectNear(s->mesh()->positions[0], {0.05f, 1.4f, 0}, "upper bone's vertex stays");
    ExpectNear(s->mesh()->positions[2], joint + Vec3(0.2f, 0.05f, 0), "lower bone's vertex turns with it");
    ExpectNear(s->mesh()->normals[2], {0, 1, 0}, "its normal turns too");
    // Half on each: halfway between where each bone alone would carry it.
    ExpectNear(s->mesh()->positions[1], 0.5f * (Vec3(0.05f, 1.2f, 0) + (joint + Vec3(0, 0.05f, 0))), "shared vertex blends");
    EXPECT_NEAR(glm::length(s->mesh()->normals[1]), 1, kTol) << "normals stay unit length";

    // Moving the whole figure moves nothing in its own space.
    const uint64_t v = s->mesh()->version;
    root->transform().SetPosition({-5, 0, 4});
    EXPECT_FALSE(s->Deform());
    EXPECT_EQ(s->mesh()->version, v) << "no bone moved within the figure: nothing to upload";
    // A sway smaller than the tolerance waits until it adds up to more.
    const Quat bent = lower->transform().localRotation();
    lower->transform().SetLocalRotation(bent * glm::angleAxis(glm::radians(0.05f), Vec3(0, 0, 1)));
    EXPECT_FALSE(s->Deform()) << "under a millimetre";
    lower->transform().SetLocalRotation(bent * glm::angleAxis(glm::radians(0.5f), Vec3(0, 0, 1)));
    EXPECT_TRUE(s->Deform()) << "several millimetres";
    // A drawn frame moves the pose, not the points: those are worked out on request only.
    upper->transform().SetLocalRotation(glm::angleAxis(glm::radians(10.0f), Vec3(1, 0, 0)));
    const uint64_t v2 = s->mesh()->version;
    const std::vector<Mat4> before = s->pose()->bones;
    world.Frame(1 / 60.f);
    EXPECT_NE(s->pose()->bones, before) << "the frame poses the body after a bone moved";
    EXPECT_EQ(s->mesh()->version, v2) << "and leaves the deformed copy alone";
    const std::vector<Mat4> posed = s->pose()->bones;
    world.Frame(1 / 60.f);
    EXPECT_EQ(s->pose()->bones, posed) << "bones standing still leave the pose as it is";
}

TEST_F(SkinnedArm, BadBindingsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> bones;
        size_t weights;
        uint16_t bone;
    };
    const Case cases[] = {
        {"a bone that is not there", {"upper", "elbow"}, 3, 1},
        {"fewer weights than vertices", {"upper", "lower"}, 2, 1},
        {"a weight on a bone beyond the list", {"upper", "lower"}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* o = world.CreateObject("Bad", root);
        auto* s = o->AddComponent<SkinnedMesh>();
        std::vector<VertexWeights> w = Weights();
        w.resize(c.weights);
        w.back().bone[0] = c.bone;
        std::string error;
        EXPECT_FALSE(s->Bind(root->transform(), rest, c.bones, w, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(s->mesh());
        EXPECT_FALSE(s->Deform());
    }
}

TEST_F(SkinnedArm, KeepsItsLastShapeWhenABoneIsDestroyed) {
    SkinnedMesh* s = Bound();
    lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1)));
    ASSERT_TRUE(s->Deform());
    const Vec3 before = s->mesh()->positions[2];
    world.Destroy(lower);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(s->Deform());
    ExpectNear(s->mesh()->positions[2], before, "the shape stays as it was");
}

// A body in two levels: the fine one of the fixture, a coarse one of two vertices (one on
// each bone).  A camera far away draws the coarse level, which alone follows the bones;
// brought near, the fine one is drawn again, where the bones are now.
TEST_F(SkinnedArm, TheLevelTheCameraNeedsFollowsItsBones) {
    auto coarse = std::make_shared<Mesh>();
    coarse->positions = {{0.05f, 1.4f, 0}, {0.05f, 1.0f, 0}};
    coarse->normals = {{1, 0, 0}, {1, 0, 0}};
    coarse->indices = {0, 1, 1};
    VertexWeights onUpper, onLower;
    onLower.bone = {1, 0, 0, 0};
    std::vector<SkinLevel> levels{{rest, Weights(), 0}, {coarse, {onUpper, onLower}, 20}};
    auto* s = skinObj->AddComponent<SkinnedMesh>();
    std::string error;
    ASSERT_TRUE(s->Bind(root->transform(), levels, {"upper", "lower"}, &error)) << error;
    ASSERT_EQ(s->levelCount(), 2u);
    auto* r = skinObj->GetComponent<MeshRenderer>();

    // 100 m away, looking at the figure: a metre covers well under 20 pixels.
    SceneObject* camObj = world.CreateObject("Camera");
    camObj->AddComponent<Camera>();
    camObj->transform().SetPosition({2, 1.2f, -103});
    EXPECT_EQ(s->LevelForCameras(), 1u);
    lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    world.Frame(1 / 60.f);
    EXPECT_EQ(s->drawnLevel(), 1u);
    EXPECT_EQ(r->mesh, s->restMesh(1)) << "the renderer draws the coarse level";
    EXPECT_TRUE(s->Deform());
    ExpectNear(s->levelMesh(1)->positions[1], Vec3(0.2f, 1.25f, 0), "the coarse level's vertex turns with its bone");
    ExpectNear(s->levelMesh(1)->positions[0], {0.05f, 1.4f, 0}, "and the other stays with its own");
    EXPECT_FALSE(s->mesh()) << "the fine level, not drawn, is not deformed";

    // Near (3 m): the fine level, brought to the bones as they are now.
    camObj->transform().SetPosition({2, 1.2f, -6});
    world.Frame(1 / 60.f);
    EXPECT_EQ(s->drawnLevel(), 0u);
    EXPECT_EQ(r->mesh, s->restMesh(0));
    EXPECT_TRUE(s->Deform());
    ExpectNear(s->mesh()->positions[2], Vec3(0.2f, 1.25f, 0), "the fine level follows the bent bone");

    // Of the levels not drawn only the one drawn last keeps its drawn copy.
    std::vector<SkinLevel> three{{rest, Weights(), 0}, {coarse, {onUpper, onLower}, 20}, {coarse, {onUpper, onLower}, 10}};
    SceneObject* other = world.CreateObject("Three", root);
    auto* t = other->AddComponent<SkinnedMesh>();
    ASSERT_TRUE(t->Bind(root->transform(), three, {"upper", "lower"}, &error)) << error;
    t->Deform();
    t->UseLevel(1);
    t->Deform();
    t->UseLevel(2);
    EXPECT_FALSE(t->levelMesh(0)) << "given back";
    EXPECT_TRUE(t->levelMesh(1));
    t->UseLevel(0);
    lower->transform().SetLocalRotation(Quat(1, 0, 0, 0)); // straightened from its bent rest
    t->Deform();
    ExpectNear(t->mesh()->positions[2], Vec3(-0.2f, 1.15f, 0), "made again, it follows the bones");

    // Levels out of order are refused.
    SceneObject* o = world.CreateObject("Bad", root);
    std::vector<SkinLevel> bad{{rest, Weights(), 0}, {coarse, {onUpper, onLower}, 20}, {coarse, {onUpper, onLower}, 30}};
    EXPECT_FALSE(o->AddComponent<SkinnedMesh>()->Bind(root->transform(), bad, {"upper", "lower"}, &error));
}
