// The frame before any GL call, headless: the plan's culling and levels, the passes' items,
// the list's sort order and batches, the looks resolved, and the parts of a frame at rest.
// No GL context: these run on any machine.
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
#include <memory>

namespace {

using eng::DrawItem;
using eng::DrawList;
using eng::Pass;
using eng::Vec3;

constexpr int W = 540, H = 960;

struct Scene {
    eng::World world;
    eng::Camera* cam = nullptr;
    eng::MeshInfoCache meshes;
    Scene() : world(eng::WorldConfig{}) {
        auto* o = world.CreateObject("Camera");
        o->transform().SetPosition({0, 2, -10});
        o->transform().LookAt({0, 1, 0});
        cam = o->AddComponent<eng::Camera>();
        cam->fieldOfView = 40;
    }
    eng::MeshRenderer* Put(const char* name, std::shared_ptr<eng::Mesh> mesh, Vec3 at, std::shared_ptr<eng::Material> m) {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<eng::MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    eng::FramePlan Plan(std::vector<eng::ClipBox> parts = {}, const eng::RestPlanner* rest = nullptr) {
        return eng::PlanFrame({cam}, eng::RenderRegistry::Of(world), W, H, meshes, std::move(parts), rest);
    }
    // Every pass of the one camera, sorted and batched, as the renderer builds it.
    DrawList List(const eng::FramePlan& plan, int* casters = nullptr) {
        eng::PassContext ctx(plan);
        ctx.lightDir = glm::normalize(Vec3(-0.3f, 0.9f, -0.7f));
        ctx.shadowDir = -ctx.lightDir;
        ctx.textureSize = [](eng::Texture&) { return eng::Vec2(256, 256); };
        DrawList list;
        list.width = W;
        list.height = H;
        list.cameras.push_back({plan.cameras[0].viewProj, plan.cameras[0].position, {0, 0, 0, 1}, 0, true});
        eng::AddClear(ctx, 0, list);
        eng::AddOpaque(ctx, 0, list);
        const int n = eng::AddShadows(ctx, 0, list);
        if (casters) *casters = n;
        eng::AddEdges(ctx, 0, list);
        eng::AddTransparent(ctx, 0, list);
        eng::AddTrails(ctx, 0, list);
        list.Sort();
        list.Batch();
        eng::ResolveLooks(ctx, list);
        return list;
    }
};

std::shared_ptr<eng::Material> Look(const char* shader, const char* name = "") {
    return std::make_shared<eng::Material>(shader, name);
}

DrawItem Item(Pass p, float depth, uint8_t camera = 0) {
    DrawItem it;
    it.pass = p;
    it.depth = depth;
    it.camera = camera;
    return it;
}

TEST(DrawList, SortsByCameraThenPassThenDepthTheWayEachPassDraws) {
    DrawList list;
    // Added out of order: the list alone puts them in drawing order.
    list.Add(Item(Pass::Transparent, 3));
    list.Add(Item(Pass::Opaque, 9));
    list.Add(Item(Pass::Ground, 0.0f));
    list.Add(Item(Pass::Opaque, 2, 1));
    list.Add(Item(Pass::Transparent, 8));
    list.Add(Item(Pass::Trails, 1));
    list.Add(Item(Pass::Opaque, 4));
    list.Add(Item(Pass::Ground, 0.02f));
    list.Add(Item(Pass::Clear, 0));
    list.Add(Item(Pass::Trails, 0));
    list.Add(Item(Pass::Shadows, 0));
    list.Sort();
    struct Want { Pass pass; float depth; int camera; };
    const Want want[] = {
        {Pass::Clear, 0, 0},        {Pass::Opaque, 4, 0},       {Pass::Opaque, 9, 0},      // nearest first
        {Pass::Ground, 0.02f, 0},   {Pass::Ground, 0.0f, 0},                               // highest layer first
        {Pass::Shadows, 0, 0},      {Pass::Transparent, 8, 0},  {Pass::Transparent, 3, 0}, // farthest first
        {Pass::Trails, 1, 0},       {Pass::Trails, 0, 0},                                  // as added
        {Pass::Opaque, 2, 1},                                                              // the second camera after
    };
    ASSERT_EQ(list.items.size(), std::size(want));
    for (size_t i = 0; i < list.items.size(); ++i) {
        EXPECT_EQ(list.items[i].pass, want[i].pass) << "item " << i;
        EXPECT_EQ(list.items[i].depth, want[i].depth) << "item " << i;
        EXPECT_EQ(list.items[i].camera, want[i].camera) << "item " << i;
    }
}

TEST(DrawList, SmallPartsOfOneProgramAreBatchedAtTheNearestEachInItsColour) {
    Scene s;
    auto white = Look("Diffuse", "white"), red = Look("Diffuse", "red"), unlit = Look("Unlit/Color", "unlit");
    red->SetColor({1, 0, 0, 1});
    s.Put("near", eng::Mesh::Box({0.2f, 0.2f, 0.2f}), {0, 1, -2}, white);
    s.Put("far", eng::Mesh::Box({0.2f, 0.2f, 0.2f}), {1, 1, 5}, white);
    s.Put("other colour", eng::Mesh::Box({0.2f, 0.2f, 0.2f}), {0, 1, 0}, red);
    s.Put("other program", eng::Mesh::Box({0.2f, 0.2f, 0.2f}), {0.5f, 1, 0}, unlit);
    auto* big = s.Put("big", eng::Mesh::Sphere(0.5f, 64, 48), {-1, 1, 0}, white); // over the batch size
    ASSERT_GT(big->mesh->positions.size(), eng::kBatchVertices);
    s.Put("pitch", eng::Mesh::Plane(40, 40), {0, 0, 0}, white);

    DrawList list = s.List(s.Plan());
    std::vector<const DrawItem*> opaque;
    for (const DrawItem& it : list.items)
        if (it.pass == Pass::Opaque) opaque.push_back(&it);
    // The lit boxes (white and red) in one draw, first (the nearest of them is nearest of
    // all); the unlit box and the big sphere alone; the flat pitch in the ground pass,
    // never batched.
    ASSERT_EQ(opaque.size(), 3u);
    EXPECT_EQ(opaque[0]->source, DrawItem::Source::Batch);
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].members.size(), 3u);
    EXPECT_EQ(opaque[1]->program, eng::kUnlit);
    EXPECT_EQ(opaque[2]->mesh, big->mesh.get());
    EXPECT_EQ(list.Count(Pass::Ground), 1);

    // The batch's vertices are its members' in the world, each with its member's colour.
    std::vector<eng::ColoredVertex> v;
    std::vector<uint32_t> idx;
    list.batches[0].Build(v, &idx);
    ASSERT_EQ(v.size(), 72u);
    EXPECT_EQ(idx.size(), 108u);
    EXPECT_NEAR(v[0].p.z, -2, 0.11f);
    int red_ = 0;
    for (const auto& x : v) red_ += x.c == eng::Vec4(1, 0, 0, 1);
    EXPECT_EQ(red_, 24);

    // The same members in the same places: the same contents (the back end keeps its
    // buffers); one moved: other contents, but the same shape (its triangles are kept).
    const uint64_t before = list.batches[0].contents, shape = list.batches[0].shape;
    EXPECT_EQ(s.List(s.Plan()).batches[0].contents, before);
    s.world.Find("far")->transform().SetPosition({1, 1.5f, 5});
    const DrawList moved = s.List(s.Plan());
    EXPECT_NE(moved.batches[0].contents, before);
    EXPECT_EQ(moved.batches[0].shape, shape);
}

TEST(DrawList, BodiesStandingStillGoInBatchesOfTheirOwnWhateverTheirSize) {
    Scene s;
    auto white = Look("Diffuse", "white");
    auto* big = s.Put("stand", eng::Mesh::Sphere(2, 64, 48), {-3, 2, 10}, white);
    auto* wall = s.Put("wall", eng::Mesh::Box({4, 1, 0.2f}), {3, 0.5f, 10}, white);
    auto* runner = s.Put("runner", eng::Mesh::Box({0.3f, 1, 0.3f}), {0, 0.5f, 0}, white);
    eng::StillBodies still;
    DrawList list;
    for (uint64_t frame = 1; frame <= eng::StillBodies::kFrames + 1; ++frame) {
        runner->transform().SetPosition({0.01f * float(frame), 0.5f, 0});
        list = s.List(eng::PlanFrame({s.cam}, eng::RenderRegistry::Of(s.world), W, H, s.meshes, {}, nullptr, &still, frame));
    }
    // The still ones (the big one too) in a kept batch; the runner alone (one member, no batch).
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_TRUE(list.batches[0].settled);
    ASSERT_EQ(list.batches[0].members.size(), 2u);
    for (const auto& m : list.batches[0].members) EXPECT_NE(m.mesh, runner->mesh.get());
    (void)big;
    (void)wall;
}

TEST(DrawList, BlendedNeighboursOfOneLookJoinButKeepTheOrderBackToFront) {
    Scene s;
    auto shadow = Look("Unlit/Transparent", "shadow"), glass = Look("Transparent/Diffuse", "glass");
    s.Put("far shadow", eng::Mesh::Quad(1, 1), {0, 0.5f, 8}, shadow);
    s.Put("next shadow", eng::Mesh::Quad(1, 1), {0.5f, 0.5f, 7}, shadow);
    s.Put("glass", eng::Mesh::Quad(1, 1), {0, 1, 4}, glass);
    s.Put("near shadow", eng::Mesh::Quad(1, 1), {0, 0.5f, 0}, shadow);
    DrawList list = s.List(s.Plan());
    std::vector<const DrawItem*> blended;
    for (const DrawItem& it : list.items)
        if (it.pass == Pass::Transparent) blended.push_back(&it);
    // The two far shadows as one draw, then the glass, then the near shadow on its own:
    // joining it to the others would draw it behind the glass.
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_EQ(blended[0]->source, DrawItem::Source::Batch);
    EXPECT_EQ(blended[1]->program & 3, eng::kLit);
    EXPECT_EQ(blended[2]->source, DrawItem::Source::Mesh);
}

TEST(DrawList, WhatLiesOutOfViewIsNotDrawnButStillCastsItsShadow) {
    Scene s;
    auto lit = Look("Diffuse");
    s.Put("in front", eng::Mesh::Box({0.5f, 1, 0.5f}), {0, 1, 0}, lit);
    s.Put("behind the camera", eng::Mesh::Box({0.5f, 1, 0.5f}), {0, 1, -20}, lit);
    s.Put("far off to the side", eng::Mesh::Sphere(0.3f), {60, 1, 0}, lit);
    auto* hidden = s.Put("disabled", eng::Mesh::Box({1, 1, 1}), {0, 1, 2}, lit);
    hidden->SetEnabled(false);
    const eng::FramePlan plan = s.Plan();
    ASSERT_EQ(plan.cameras.size(), 1u);
    EXPECT_EQ(plan.cameras[0].bodies.size(), 3u) << "a disabled renderer is not planned";
    int inView = 0;
    for (const auto& b : plan.cameras[0].bodies) inView += b.inView;
    EXPECT_EQ(inView, 1);
    int casters = 0;
    DrawList list = s.List(plan, &casters);
    EXPECT_EQ(list.Count(Pass::Opaque), 1);
    EXPECT_EQ(casters, 3) << "a body out of sight may still throw its shadow into view";
    EXPECT_EQ(list.Count(Pass::Shadows), 1) << "every shadow of a camera in one draw";
}

TEST(DrawList, FarBodiesAreDrawnAtTheirCoarserLevel) {
    Scene s;
    auto ball = eng::Mesh::Sphere(0.11f);
    ASSERT_TRUE(ball->coarser);
    s.Put("near ball", ball, {0, 1, -8}, Look("Diffuse"));
    s.Put("far ball", ball, {0, 1, 80}, Look("Diffuse"));
    const eng::FramePlan plan = s.Plan();
    ASSERT_EQ(plan.cameras[0].bodies.size(), 2u);
    EXPECT_EQ(plan.cameras[0].bodies[0].mesh, ball);
    EXPECT_NE(plan.cameras[0].bodies[1].mesh, ball);
    EXPECT_LT(plan.cameras[0].bodies[1].mesh->positions.size(), ball->positions.size());
}

TEST(DrawList, LooksAreResolvedForTheBackEnd) {
    Scene s;
    // A lit textured plane is lit once per draw (unlit program, light in its colour); an
    // untextured lit box keeps the lit program; a texture without an image draws untextured.
    auto board = Look("Diffuse", "board");
    board->SetMainTexture(eng::Texture::Named("Boards/test"));
    auto* quad = s.Put("board", eng::Mesh::Quad(4, 1), {0, 1, 4}, board);
    quad->castShadows = false;
    s.Put("box", eng::Mesh::Box({1, 1, 1}), {2, 1, 0}, Look("Diffuse", "box"));
    auto blend = Look("Unlit/Transparent", "decal");
    blend->SetMainTexture(eng::Texture::Named("Decals/none"));
    s.Put("decal", eng::Mesh::Quad(1, 1), {0, 1, 1}, blend);

    eng::FramePlan plan = s.Plan();
    eng::PassContext ctx(plan);
    ctx.lightDir = Vec3(0, 1, 0);
    ctx.textureSize = [](eng::Texture& t) { return t.path() == "Boards/test" ? eng::Vec2(512, 128) : eng::Vec2(0); };
    DrawList list;
    list.width = W;
    list.height = H;
    eng::AddOpaque(ctx, 0, list);
    eng::AddTransparent(ctx, 0, list);
    list.Sort();
    list.Batch();
    eng::ResolveLooks(ctx, list);
    ASSERT_EQ(list.items.size(), 3u);
    for (const DrawItem& it : list.items) {
        if (it.material->name == "board") {
            EXPECT_EQ(it.program, eng::kUnlit | eng::kTextured);
            EXPECT_LT(it.color.x, 1.f);
            EXPECT_GE(it.sampling.level, 0) << "a board facing the camera takes one texture level all over";
        } else if (it.material->name == "box") {
            EXPECT_EQ(it.program, eng::kLit);
        } else {
            EXPECT_EQ(it.program, eng::kUnlit);
            EXPECT_EQ(it.texture, nullptr);
        }
    }
}

TEST(RestPlan, AStillViewRedrawsOnlyWhereSomethingChanged) {
    Scene s;
    auto lit = Look("Diffuse");
    auto* ball = s.Put("ball", eng::Mesh::Sphere(0.11f), {0, 0.11f, 0}, lit);
    s.Put("post", eng::Mesh::Box({0.1f, 2.4f, 0.1f}), {3, 1.2f, 5}, lit);
    eng::RestPlanner rest;
    const Vec3 shadowDir = glm::normalize(Vec3(0.3f, -0.9f, 0.7f));
    auto& reg = eng::RenderRegistry::Of(s.world);
    std::vector<eng::ClipBox> parts;
    auto plan = [&](uint64_t overlay = 7) {
        return rest.Plan({s.cam}, reg, W, H, overlay, false, s.meshes, shadowDir, parts);
    };
    // Until the view has stood still long enough, frames are drawn whole as usual.
    for (int i = 0; i < eng::RestPlanner::kStillFrames; ++i) EXPECT_FALSE(plan()) << "frame " << i;
    // Then the kept frame is drawn whole once...
    EXPECT_TRUE(plan());
    EXPECT_TRUE(parts.empty());
    // ... and afterwards only where something changed: the ball moved, and is redrawn where
    // it was and where it is (with its shadow), not the whole frame nor the still post.
    const Vec3 was = s.cam->WorldToScreenPoint(ball->transform().position());
    ball->transform().SetPosition({0.3f, 0.11f, 0});
    EXPECT_TRUE(plan());
    ASSERT_FALSE(parts.empty());
    int64_t area = 0;
    for (const auto& p : parts) area += p.Area();
    EXPECT_LT(area * 10, int64_t(W) * H);
    auto covers = [&](const Vec3& at) {
        for (const auto& p : parts)
            if (at.x >= p.x0 && at.x < p.x1 && at.y >= p.y0 && at.y < p.y1) return true;
        return false;
    };
    EXPECT_TRUE(covers(was));
    EXPECT_TRUE(covers(s.cam->WorldToScreenPoint({0.3f, 0.11f, 0})));
    EXPECT_FALSE(covers(s.cam->WorldToScreenPoint({3, 1.2f, 5})));
    // Nothing changed: nothing but one pixel (the overlay's own parts are its business).
    EXPECT_TRUE(plan());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].Area(), 1);
    // The plan's bodies carry where they lie, so the back end skips what is outside a part.
    ball->transform().SetPosition({0.6f, 0.11f, 0});
    EXPECT_TRUE(plan());
    const eng::FramePlan fp = s.Plan(parts, &rest);
    for (const auto& b : fp.cameras[0].bodies) EXPECT_FALSE(b.rect.Empty());
    // A changed overlay draws the kept frame whole; a moving camera leaves the rest plan.
    EXPECT_TRUE(plan(8));
    EXPECT_TRUE(parts.empty());
    s.cam->transform().SetPosition({0, 2.5f, -10});
    EXPECT_FALSE(plan(8));
}

TEST(RestPlan, TheSignatureTellsAnUnchangedFrame) {
    Scene s;
    auto* box = s.Put("box", eng::Mesh::Box({1, 1, 1}), {0, 1, 0}, Look("Diffuse"));
    auto& reg = eng::RenderRegistry::Of(s.world);
    uint64_t view = 0;
    bool moved = false;
    auto sig = [&](uint64_t overlay = 1) { return eng::FrameSignature({s.cam}, reg, W, H, W, H, overlay, view, moved); };
    const uint64_t a = sig();
    EXPECT_EQ(sig(), a);
    EXPECT_NE(sig(2), a) << "the overlay is part of the frame";
    box->sharedMaterial()->SetColor({1, 0, 0, 1});
    EXPECT_NE(sig(), a);
    // A camera moving frame after frame gives no signature at all (0: never equal).
    s.cam->transform().SetPosition({0, 2, -9});
    sig();
    s.cam->transform().SetPosition({0, 2, -8});
    EXPECT_EQ(sig(), 0u);
}

} // namespace

// A convex caster's flat shadow has a soft rim: beyond its outline it fades to nothing
// through the ramp, in the same draw as the shadow's inside, which is drawn first (each
// pixel is darkened once, by the inside wherever one covers it).
TEST(DrawList, AConvexCastersShadowFadesOutAtItsRimInTheSameDraw) {
    Scene s;
    s.Put("box", eng::Mesh::Box({0.5f, 1, 0.5f}), {0, 1, 0}, Look("Diffuse"));
    DrawList list = s.List(s.Plan());
    ASSERT_EQ(list.Count(Pass::Shadows), 1);
    const DrawItem* shadow = nullptr;
    for (const DrawItem& it : list.items)
        if (it.pass == Pass::Shadows) shadow = &it;
    ASSERT_TRUE(shadow && shadow->colored && shadow->ramp);
    int inside = 0, outer = 0, insideAfterRim = 0;
    for (uint32_t i = shadow->first; i < shadow->first + shadow->count; i += 3) {
        bool fades = false; // a triangle of the rim has a point of the ramp's outer end
        for (uint32_t k = 0; k < 3; ++k) {
            const eng::EdgeVertex& v = list.coloredVertices[list.coloredIndices[i + k]];
            EXPECT_NEAR(v.p.y, 0.01f, 2e-2f) << "on the ground";
            fades = fades || v.uv.x < 0.5f;
        }
        if (fades) ++outer;
        else if (outer) ++insideAfterRim;
        else ++inside;
    }
    EXPECT_EQ(insideAfterRim, 0) << "the insides are drawn before the rims";
    EXPECT_GT(inside, 0) << "the shadow's inside";
    EXPECT_GT(outer, 0) << "the rim's outer edge, where it has faded";
    // The rim's faded points lie off the inside: none is on or next to a point of it.
    std::vector<Vec3> in, out;
    for (uint32_t i = shadow->first; i < shadow->first + shadow->count; ++i) {
        const eng::EdgeVertex& v = list.coloredVertices[list.coloredIndices[i]];
        (v.uv.x < 0.5f ? out : in).push_back(v.p);
    }
    float nearest = 1e9f;
    for (const Vec3& o : out)
        for (const Vec3& p : in) nearest = std::min(nearest, glm::length(o - p));
    EXPECT_GT(nearest, 0.03f) << "the rim fades outwards, away from the inside";
}
