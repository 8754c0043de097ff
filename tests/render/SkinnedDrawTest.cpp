// Skinned bodies in the frame, headless: the renderer draws their rest shapes bent by a
// pose, every figure of one look in one draw whose palette holds each member's bones,
// colour and texture; the frame's signature follows the bones; and the sums the skinned
// program makes (ported here as SkinnedPoint) put each point where the CPU's skinning does.
#include "engine/animation/SkinnedMesh.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/RestPlan.h"
#include "engine/render/Texture.h"
#include "engine/render/passes/Passes.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

using eng::DrawItem;
using eng::DrawList;
using eng::Pass;
using eng::Vec3;
using eng::Vec4;

constexpr int W = 540, H = 960;

// Figures of a two-bone arm each (the upper bone 1.5 m up, the lower 0.3 m below it), in
// front of one camera.  The arm's skin is a closed box of points: some on one bone, some
// shared unevenly between both, so that a wrong weight slot or a turned matrix shows.
struct Figures {
    eng::World world{eng::WorldConfig{}};
    eng::Camera* cam = nullptr;
    eng::MeshInfoCache meshes;
    struct Figure {
        eng::SceneObject* root;
        eng::SceneObject* lower;
        eng::anim::SkinnedMesh* skin;
        eng::MeshRenderer* renderer;
    };
    std::vector<Figure> figures;

    Figures() {
        world.log().SetMuted(true);
        auto* o = world.CreateObject("Camera");
        o->transform().SetPosition({0, 1.2f, -6});
        o->transform().LookAt({0, 1.2f, 0});
        cam = o->AddComponent<eng::Camera>();
        cam->fieldOfView = 40;
    }
    Figure& Add(Vec3 at, std::shared_ptr<eng::Material> look) {
        eng::SceneObject* root = world.CreateObject("Figure");
        root->transform().SetPosition(at);
        root->transform().SetRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
        eng::SceneObject* upper = world.CreateObject("upper", root);
        upper->transform().SetLocalPosition({0, 1.5f, 0});
        eng::SceneObject* lower = world.CreateObject("lower", upper);
        lower->transform().SetLocalPosition({0, -0.3f, 0});
        eng::SceneObject* skinObj = world.CreateObject("Skin", root);
        auto rest = eng::Mesh::Box({0.1f, 0.6f, 0.1f});
        rest->coarser.reset();
        for (Vec3& p : rest->positions) p += Vec3(0.02f, 1.2f, 0.01f);
        std::vector<eng::anim::VertexWeights> weights(rest->positions.size());
        for (size_t i = 0; i < weights.size(); ++i) {
            const float y = rest->positions[i].y;
            if (y > 1.3f) continue; // the upper bone alone
            // The lower bone in the first slot, the upper one in the second, unevenly.
            weights[i].bone = {1, 0, 0, 0};
            weights[i].weight = y < 1.0f ? std::array<float, 4>{1, 0, 0, 0} : std::array<float, 4>{0.7f, 0.3f, 0, 0};
        }
        auto* s = skinObj->AddComponent<eng::anim::SkinnedMesh>();
        std::string error;
        EXPECT_TRUE(s->Bind(root->transform(), rest, {"upper", "lower"}, weights, &error)) << error;
        auto* r = skinObj->GetComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(std::move(look));
        figures.push_back({root, lower, s, r});
        return figures.back();
    }
    // Bends every figure's elbow and moves the poses to it, as a drawn frame does.
    void Bend(float degrees) {
        for (Figure& f : figures) {
            f.lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(Vec3(0.3f, 0.2f, 1))));
            f.skin->Pose();
        }
    }
    DrawList List() {
        const eng::FramePlan plan = eng::PlanFrame({cam}, eng::RenderRegistry::Of(world), W, H, meshes);
        eng::PassContext ctx(plan);
        ctx.lightDir = glm::normalize(Vec3(-0.3f, 0.9f, -0.7f));
        ctx.shadowDir = -ctx.lightDir;
        ctx.textureSize = [](eng::Texture&) { return eng::Vec2(256, 256); };
        DrawList list;
        list.cameras.push_back({plan.cameras[0].viewProj, plan.cameras[0].position, {0, 0, 0, 1}, 0, true});
        eng::AddClear(ctx, 0, list);
        eng::AddOpaque(ctx, 0, list);
        eng::AddShadows(ctx, 0, list);
        eng::AddTransparent(ctx, 0, list);
        list.Sort();
        list.Batch();
        eng::ResolveLooks(ctx, list);
        list.JoinSkins();
        return list;
    }
};

std::shared_ptr<eng::Material> Plain(Vec4 colour) {
    auto m = std::make_shared<eng::Material>("Diffuse");
    m->SetColor(colour);
    return m;
}

std::vector<const DrawItem*> Skinned(const DrawList& list, Pass p) {
    std::vector<const DrawItem*> out;
    for (const DrawItem& it : list.items)
        if (it.pass == p && it.source == DrawItem::Source::Skinned) out.push_back(&it);
    return out;
}

TEST(SkinnedDraw, EveryFigureOfOneLookIsOneDrawWithItsBonesColourAndTextureInThePalette) {
    Figures s;
    auto kit = std::make_shared<eng::Material>("Diffuse");
    kit->SetMainTexture(std::make_shared<eng::Texture>("Test/kit"));
    s.Add({-0.8f, 0, 0}, Plain({0.9f, 0.2f, 0.1f, 1}));
    s.Add({0, 0, 0}, kit);
    s.Add({0.8f, 0, 0}, Plain({0.1f, 0.3f, 0.9f, 1}));
    // A boot on a figure's lower bone: a rigid part, drawn with them.
    eng::SceneObject* boot = s.world.CreateObject("Boot", s.figures[2].lower);
    boot->transform().SetLocalPosition({0, -0.35f, 0});
    auto* bootR = boot->AddComponent<eng::MeshRenderer>();
    bootR->mesh = eng::Mesh::Box({0.1f, 0.08f, 0.25f});
    bootR->SetSharedMaterial(Plain({0.1f, 0.1f, 0.1f, 1}));
    bootR->withSkins = true;
    for (auto& f : s.figures) f.renderer->castShadows = false;
    bootR->castShadows = false;
    s.Bend(50);
    const DrawList list = s.List();
    const auto drawn = Skinned(list, Pass::Opaque);
    ASSERT_EQ(drawn.size(), 1u) << "three figures and a boot, one draw";
    EXPECT_EQ(list.Count(Pass::Opaque), 1);
    EXPECT_TRUE(drawn[0]->program & eng::kSkinned);
    const eng::DrawSkin& skin = list.skins.at(size_t(drawn[0]->batch));
    ASSERT_EQ(skin.members.size(), 4u);
    // The boot rides on its bone: one bone that leaves it where its own place puts it.
    const auto bootAt = std::find_if(skin.members.begin(), skin.members.end(),
                                     [&](const eng::DrawSkin::Member& m) { return m.mesh == bootR->mesh.get(); });
    ASSERT_NE(bootAt, skin.members.end());
    EXPECT_EQ(bootAt->pose->bones.size(), 1u);
    EXPECT_EQ(bootAt->model, boot->transform().localToWorld());
    ASSERT_EQ(skin.textures.size(), 1u) << "the kit's texture on the draw's first unit";
    EXPECT_EQ(skin.textures[0], kit->mainTexture().get());

    std::vector<Vec4> palette(skin.texels);
    skin.Palette(palette.data());
    for (size_t m = 0; m < skin.members.size(); ++m) {
        SCOPED_TRACE(m);
        const eng::DrawSkin::Member& mb = skin.members[m];
        const Vec4* row = &palette[mb.offset];
        EXPECT_EQ(row[0], mb.color);
        EXPECT_EQ(row[1].x, float(mb.slot));
        EXPECT_EQ(mb.slot, mb.color == Vec4(1) ? 1 : 0) << "the textured figure samples slot 1";
        // Each bone's three rows: the body's place times the bone's skin, row by row.
        for (size_t b = 0; b < mb.pose->bones.size(); ++b) {
            const eng::Mat4 w = mb.model * mb.pose->bones[b];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(row[2 + 3 * b + size_t(r)][c], w[c][r]);
        }
    }
}

// The point the skinned program draws is the point the CPU skinning gives, moved to the world.
TEST(SkinnedDraw, TheProgramsSumsPutEveryPointWhereTheCpuSkinningDoes) {
    Figures s;
    Figures::Figure& f = s.Add({0.3f, 0, 0.5f}, Plain(Vec4(1)));
    f.renderer->castShadows = false;
    for (float degrees : {0.f, 35.f, 120.f}) {
        SCOPED_TRACE(degrees);
        s.Bend(degrees);
        const DrawList list = s.List();
        ASSERT_EQ(list.skins.size(), 1u);
        const eng::DrawSkin& skin = list.skins[0];
        std::vector<Vec4> palette(skin.texels);
        skin.Palette(palette.data());
        ASSERT_TRUE(f.skin->Deform() || degrees == 0.f);
        const eng::Mesh& cpu = *f.skin->mesh();
        const eng::Mesh& rest = *skin.members[0].mesh;
        ASSERT_EQ(&rest, f.skin->restMesh(0).get());
        const eng::Mat4 model = f.renderer->transform().localToWorld();
        int bent = 0;
        for (size_t i = 0; i < rest.positions.size(); ++i) {
            const Vec3 gpu = eng::SkinnedPoint(palette.data(), rest.skinBones[i], rest.skinWeights[i], rest.positions[i]);
            const Vec3 want = Vec3(model * Vec4(cpu.positions[i], 1));
            EXPECT_NEAR(glm::length(gpu - want), 0, 1e-4f) << "vertex " << i;
            bent += glm::length(cpu.positions[i] - rest.positions[i]) > 0.01f;
        }
        if (degrees > 0) {
            EXPECT_GT(bent, 0) << "the elbow bent the skin";
        }
        // The pose's bounds hold the bent shape (the plan culls by them).
        const eng::SkinPose& pose = *f.skin->pose();
        for (const Vec3& p : cpu.positions) {
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, pose.boundsMin - Vec3(1e-4f))));
            EXPECT_TRUE(glm::all(glm::lessThanEqual(p, pose.boundsMax + Vec3(1e-4f))));
        }
    }
}

TEST(SkinnedDraw, TheirFlatShadowsAreOneSkinnedDrawPressedOntoTheGround) {
    Figures s;
    s.Add({-0.5f, 0, 0}, Plain(Vec4(1)));
    s.Add({0.5f, 0, 0}, Plain({0.5f, 0.5f, 0.5f, 1}));
    s.Bend(40);
    const DrawList list = s.List();
    const auto shadows = Skinned(list, Pass::Shadows);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(list.Count(Pass::Shadows), 1) << "no points of theirs worked out on the CPU";
    EXPECT_EQ(shadows[0]->program, eng::kFlat | eng::kSkinned);
    const eng::DrawSkin& skin = list.skins.at(size_t(shadows[0]->batch));
    EXPECT_EQ(skin.members.size(), 2u);
    // Every bent point pressed onto the ground.
    std::vector<Vec4> palette(skin.texels);
    skin.Palette(palette.data());
    const eng::Mesh& rest = *skin.members[0].mesh;
    for (size_t i = 0; i < rest.positions.size(); ++i) {
        const Vec3 p = eng::SkinnedPoint(palette.data(), rest.skinBones[i], rest.skinWeights[i], rest.positions[i]);
        EXPECT_NEAR((skin.onto * Vec4(p, 1)).y, 0.01f, 1e-3f);
    }
}

TEST(SkinnedDraw, TheFrameSignatureAndTheRestPlanFollowTheBones) {
    Figures s;
    Figures::Figure& f = s.Add({0, 0, 0}, Plain(Vec4(1)));
    auto& reg = eng::RenderRegistry::Of(s.world);
    uint64_t view = 0;
    bool moved = false;
    auto sig = [&] { return eng::FrameSignature({s.cam}, reg, W, H, W, H, 1, view, moved); };
    s.Bend(20);
    const uint64_t a = sig();
    s.Bend(20);
    EXPECT_EQ(sig(), a) << "the bones stand as they stood";
    f.lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(20.05f), glm::normalize(Vec3(0.3f, 0.2f, 1))));
    f.skin->Pose();
    EXPECT_EQ(sig(), a) << "a sway within the tolerance leaves the frame as it is";
    s.Bend(45);
    const uint64_t b = sig();
    EXPECT_NE(b, a) << "a bone moved";

    // At rest, a bone that moves draws its figure's part again; one that stands still, nothing.
    eng::RestPlanner rest;
    std::vector<eng::ClipBox> parts;
    const Vec3 shadowDir = glm::normalize(Vec3(0.3f, -0.9f, 0.7f));
    for (int i = 0; i < eng::RestPlanner::kStillFrames + 1; ++i)
        rest.Plan({s.cam}, reg, W, H, 1, false, s.meshes, shadowDir, parts);
    ASSERT_TRUE(rest.Plan({s.cam}, reg, W, H, 1, false, s.meshes, shadowDir, parts));
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].Area(), 1) << "nothing changed: one pixel";
    s.Bend(90);
    ASSERT_TRUE(rest.Plan({s.cam}, reg, W, H, 1, false, s.meshes, shadowDir, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_GT(parts[0].Area(), 100) << "the bent arm is drawn again";
    EXPECT_LT(parts[0].Area(), int64_t(W) * H / 2);
}

} // namespace
