// The stadium's drawing before any GL call: its atlas packed with gutters and read back,
// meshes cut at their texture's repeats and merged over the atlas, the crowd's clock and
// what a frame at rest makes of it, and where the crowd and the ground's blended layers go
// in the frame's list.  No GL context.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/RestPlan.h"
#include "engine/render/StaticMerge.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/passes/Passes.h"
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using eng::Vec2;
using eng::Vec3;
namespace atlas = eng::atlas;

// Sums half the cross product of two sides over the index triples. Winding does not matter, and
// pieces lying over each other count twice, so equal areas before and after a cut or merge mean
// the total surface neither shrank nor grew.
float Area(const eng::Mesh& m) {
    float a = 0;
    // Testing i + 2 against the size, rather than subtracting from it, keeps the unsigned
    // arithmetic right for an empty mesh and passes over an incomplete last triple.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 p = m.positions[m.indices[i]], q = m.positions[m.indices[i + 1]], r = m.positions[m.indices[i + 2]];
        a += 0.5f * glm::length(glm::cross(q - p, r - p));
    }
    return a;
}

TEST(StadiumAtlas, TilesDoNotOverlapKeepTheirGuttersAndStartOnTheGrid) {
    struct Case { std::vector<Vec2> sizes; int gutter, align, maxWidth; };
    const Case cases[] = {
        {{{512, 256}, {1024, 64}}, 16, 16, 1024},             // the stadium's
        {{{64, 64}, {64, 64}, {64, 64}, {30, 10}}, 4, 8, 128}, // shelves, a size off the grid
        {{{100, 7}}, 0, 1, 10},                                // no gutter, wider than asked
    };
    for (const Case& c : cases) {
        std::vector<atlas::Tile> tiles;
        // Names differ so that Find can tell the tiles apart, and wrapU alternates so that a flag
        // lost or handed to the wrong tile in packing shows up below.
        for (size_t i = 0; i < c.sizes.size(); ++i)
            tiles.push_back({"t" + std::to_string(i), 0, 0, int(c.sizes[i].x), int(c.sizes[i].y), i % 2 == 0, false});
        atlas::Layout l;
        ASSERT_TRUE(atlas::Pack(tiles, c.gutter, c.align, c.maxWidth, l));
        ASSERT_EQ(l.tiles.size(), tiles.size());
        for (size_t i = 0; i < l.tiles.size(); ++i) {
            const atlas::Tile& a = l.tiles[i];
            // The tile's own corner is on the grid, not its gutter's. With the gutter kept inside
            // the atlas too, the 1024 wide tile needs at least 16 + 1024 + 16 = 1056 pixels, so
            // the asked width of 1024 is a wish and not a limit.
            EXPECT_EQ(a.x % c.align, 0);
            EXPECT_EQ(a.y % c.align, 0);
            EXPECT_GE(a.x - c.gutter, 0);
            EXPECT_GE(a.y - c.gutter, 0);
            EXPECT_LE(a.x + a.w + c.gutter, l.width);
            EXPECT_LE(a.y + a.h + c.gutter, l.height);
            EXPECT_EQ(a.wrapU, l.Find(a.name)->wrapU);
            for (size_t j = i + 1; j < l.tiles.size(); ++j) {
                const atlas::Tile& b = l.tiles[j];
                // Both tiles bring their own gutter, so neighbours stand at least two gutters
                // apart: with a gutter of 4, a 64 wide tile at x = 8 lets the next one on its
                // shelf start no earlier than 8 + 64 + 4 + 4 = 80.
                const bool apart = a.x + a.w + c.gutter <= b.x - c.gutter || b.x + b.w + c.gutter <= a.x - c.gutter ||
                                   a.y + a.h + c.gutter <= b.y - c.gutter || b.y + b.h + c.gutter <= a.y - c.gutter;
                EXPECT_TRUE(apart) << a.name << " and " << b.name << " (gutters included) overlap";
            }
        }
        // The layout file reads back as it was written.
        atlas::Layout back;
        // Comparing the two written texts covers whatever the format holds, without naming the
        // fields one by one.
        ASSERT_TRUE(atlas::Read(atlas::Write(l), back));
        EXPECT_EQ(atlas::Write(back), atlas::Write(l));
    }
    atlas::Layout l;
    // A tile without width is refused rather than placed as an empty rectangle.
    EXPECT_FALSE(atlas::Pack({{"empty", 0, 0, 0, 8}}, 2, 2, 64, l));
    // In turn: no header, a zero side, a tile reaching 60 + 8 = 68 in an atlas of 64, a tile line
    // cut short, and an unknown word. Reading has to report failure for each instead of returning
    // a partial layout as good.
    for (const char* bad : {"", "atlas 0 8 2\n", "atlas 64 64 2\ntile a 60 0 8 8 0 0\n", "atlas 64 64 2\ntile a 0 0 8\n",
                            "atlas 64 64 2\nsomething else\n"})
        EXPECT_FALSE(atlas::Read(bad, l)) << bad;
}

TEST(StadiumAtlas, GuttersWrapARepeatingImageAndExtendAnEdgeOtherwise) {
    // Spans columns 16 to 23 and rows 16 to 19, repeating across but not up, so one tile shows
    // both ways of filling a gutter.
    const atlas::Tile t{"t", 16, 16, 8, 4, true, false};
    int sx = 0, sy = 0;
    // Column 15 is one left of the tile, -1, which wraps to 8 - 1 = 7. Row 14 is two above it, -2,
    // which is held at 0.
    atlas::GutterSource(t, 15, 14, sx, sy); // left of the tile and above it
    EXPECT_EQ(sx, 7);                       // wraps to the last column
    EXPECT_EQ(sy, 0);                       // the top row again
    // Column 27 lies 11 from the tile's left, and 11 mod 8 = 3. Row 25 lies 9 below its top and is
    // held at the last row, 3.
    atlas::GutterSource(t, 24 + 3, 20 + 5, sx, sy);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 3);
    atlas::GutterSource(t, 19, 18, sx, sy); // inside: itself
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 2);
    // Texture coordinates: the tile's bottom-left (v = 0: its last row as the image holds it).
    const atlas::Layout l{64, 32, 16, {t}};
    float u = 0, v = 0;
    // Image rows count downwards while v counts upwards, so the tile's bottom edge at row 16 + 4 =
    // 20 becomes (32 - 20) / 32 = 0.375, and its top edge at row 16 becomes 0.5.
    l.ToAtlas(t, 0, 0, u, v);
    EXPECT_FLOAT_EQ(u, 16.f / 64);
    EXPECT_FLOAT_EQ(v, (32.f - 20) / 32);
    l.ToAtlas(t, 1, 1, u, v);
    EXPECT_FLOAT_EQ(u, 24.f / 64);
    EXPECT_FLOAT_EQ(v, (32.f - 16) / 32);
}

// A flat quad 4 m x 2 m whose texture repeats 2.5 times across and 1.5 times up: its
// coordinates are (x / 1.6, z / 1.333) at every point.
std::shared_ptr<eng::Mesh> RepeatingQuad() {
    // Both triangles share the diagonal and lie in the plane y = 0, 8 square metres together. A
    // new mesh is made on each call, so callers do not share one.
    auto m = std::make_shared<eng::Mesh>();
    m->positions = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}};
    m->uvs = {{0, 0}, {2.5f, 0}, {2.5f, 1.5f}, {0, 1.5f}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}
// Gives the unwrapped coordinates: the far corner (4, 0, 2) yields 4 / 1.6 = 2.5 and 2 / 1.333 =
// 1.5. It must stay in step with the uvs in RepeatingQuad, since the cut is measured against it.
Vec2 QuadUV(const Vec3& p) { return {p.x / 1.6f, p.z / (2.f / 1.5f)}; }

TEST(StaticMerge, CuttingAtRepeatsKeepsEveryPointWhereItWasWithinOneRepeat) {
    const auto quad = RepeatingQuad();
    const auto cut = eng::SplitAtRepeats(*quad);
    EXPECT_NEAR(Area(*cut), Area(*quad), 1e-4f);
    // 2.5 by 1.5 repeats touch 3 columns and 2 rows, and a piece may not cross a repeat, so six
    // triangles are the least possible. How many more the cut makes is left open.
    EXPECT_GE(cut->indices.size() / 3, 3u * 2u * 2u / 2u); // at least the 3 x 2 repeats it covers
    for (size_t i = 0; i + 2 < cut->indices.size(); i += 3) {
        // The comparison is made at the centroid because it lies inside the piece. A corner may
        // sit on a border between repeats, where both 0 and 1 are right and floor would pick just
        // one of them. Coordinates run linearly over a triangle, so their mean is the value at the
        // centroid.
        Vec3 c(0);
        Vec2 local(0);
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = cut->indices[i + size_t(k)];
            // No tolerance here: over an atlas, a coordinate outside 0 to 1 would reach past the
            // tile's own image.
            EXPECT_GE(cut->uvs[v].x, 0.f);
            EXPECT_LE(cut->uvs[v].x, 1.f);
            EXPECT_GE(cut->uvs[v].y, 0.f);
            EXPECT_LE(cut->uvs[v].y, 1.f);
            c += cut->positions[v] / 3.f;
            local += cut->uvs[v] / 3.f;
        }
        // The piece shows what the quad showed there: its coordinates within the repeat.
        const Vec2 whole = QuadUV(c);
        // For instance, a centroid at x = 2.4 has the whole coordinate 1.5, so its piece must show
        // 0.5.
        EXPECT_NEAR(local.x, whole.x - std::floor(whole.x), 1e-4f);
        EXPECT_NEAR(local.y, whole.y - std::floor(whole.y), 1e-4f);
    }
    // A triangle within one repeat (its edges on whole numbers) is left whole.
    eng::Mesh one;
    one.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    one.uvs = {{1, 1}, {2, 1}, {1, 2}};
    one.indices = {0, 1, 2};
    const auto kept = eng::SplitAtRepeats(one);
    ASSERT_EQ(kept->indices.size(), 3u);
    // The repeat's whole number, 1, is taken off the entire triangle: (2, 1) becomes (1, 0).
    // Wrapping each corner by itself would turn the 2 into 0 and collapse the image.
    EXPECT_EQ(kept->uvs[1], Vec2(1, 0));
}

TEST(StaticMerge, TheMergedMeshDrawsTheSameTrianglesInTheWorldOverTheAtlas) {
    atlas::Layout l;
    ASSERT_TRUE(atlas::Pack({{"a", 0, 0, 64, 32, true, true}, {"b", 0, 0, 128, 16, true, false}}, 4, 4, 256, l));
    const auto quad = RepeatingQuad();
    eng::Mesh tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.uvs = {{0, 0}, {1, 0}, {0, 1}};
    tri.indices = {0, 1, 2};
    // Applied right to left: the turn about y first, then the move. Both keep lengths, so the
    // merged area should be the plain sum, 8 + 0.5.
    const eng::Mat4 moved = glm::translate(eng::Mat4(1), Vec3(10, 0, -5)) * glm::rotate(eng::Mat4(1), 0.5f, Vec3(0, 1, 0));
    // Sources are handed over as plain pointers to the meshes and to tiles found in the layout, so
    // the quad, the triangle and the layout have to outlive the call.
    const auto merged = eng::MergeIntoAtlas({{quad.get(), eng::Mat4(1), l.Find("a")}, {&tri, moved, l.Find("b")}}, l);
    EXPECT_NEAR(Area(*merged), Area(*quad) + Area(tri), 1e-3f);
    // The triangle's corners stand where its object puts them, its image over b's place.
    const atlas::Tile& b = *l.Find("b");
    bool found = false;
    for (size_t i = 0; i < merged->positions.size(); ++i) {
        const Vec2 uv = merged->uvs[i];
        const Vec3 p = merged->positions[i];
        // Multiplying by the atlas width turns u back into pixels, which makes the slack a
        // thousandth of a pixel.
        const bool inA = uv.x * float(l.width) >= float(l.Find("a")->x) - 1e-3f &&
                         uv.x * float(l.width) <= float(l.Find("a")->x + l.Find("a")->w) + 1e-3f;
        const bool inB = uv.x * float(l.width) >= float(b.x) - 1e-3f && uv.x * float(l.width) <= float(b.x + b.w) + 1e-3f;
        EXPECT_TRUE(inA || inB) << "a coordinate outside both images";
        // The corner (0, 1, 0) is on the axis of the turn, so it only moves, to (10, 1, -5). The
        // quad lies at y = 0, so none of its points can be mistaken for it. Its own coordinates
        // are (0, 1), the pair given to ToAtlas.
        if (glm::length(p - Vec3(moved * eng::Vec4(0, 1, 0, 1))) < 1e-4f) {
            float u = 0, v = 0;
            l.ToAtlas(b, 0, 1, u, v);
            EXPECT_NEAR(uv.x, u, 1e-5f);
            EXPECT_NEAR(uv.y, v, 1e-5f);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "the moved triangle's corner is not in the merged mesh";
}

// A world with a helper that puts textured quads into it. The renderers returned belong to objects
// of that world, so they are to be used only while the scene lives.
struct StaticScene {
    eng::World world{eng::WorldConfig{}};
    eng::MeshRenderer* Put(const char* name, const char* texture, Vec3 at, const char* shader = "Unlit/Texture") {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<eng::MeshRenderer>();
        r->mesh = RepeatingQuad();
        // Each renderer has a material of its own, so sources can be merged only by comparing
        // shader and texture, not by finding the same material object.
        auto m = std::make_shared<eng::Material>(shader, name);
        m->SetMainTexture(eng::Texture::Load(texture));
        r->SetSharedMaterial(m);
        return r;
    }
};

// Four sources are offered and two qualify. The other two each miss one condition, the shader or
// the texture, and must go on drawing themselves.
TEST(StaticMerge, OnlyTheDrawingOfSourcesOfTheAtlasLookIsMerged) {
    StaticScene s;
    s.world.log().SetMuted(true);
    auto* seats = s.Put("Seats", "Textures/seats", {0, 5, 20});
    auto* boards = s.Put("Boards", "Textures/boards", {0, 0, 12});
    auto* lit = s.Put("LitBoards", "Textures/boards", {0, 0, -12}, "Diffuse"); // another shader
    auto* other = s.Put("Pitch", "Textures/pitch", {0, 0, 0});                 // not in the atlas
    eng::SceneObject* merged = eng::MergeStatic(s.world, "Merged", {seats, boards, lit, other}, "Textures/stadium_atlas");
    // This needs the built atlas among the assets, so a missing one stops the test here, before
    // the result is used.
    ASSERT_NE(merged, nullptr) << "no atlas built (Textures/stadium_atlas)";
    auto* r = merged->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial()->mainTexture()->path(), "Textures/stadium_atlas");
    // Two quads of 8 square metres give 16; a wrongly accepted third would make it 24.
    EXPECT_NEAR(Area(*r->mesh), 2 * Area(*RepeatingQuad()), 1e-3f);
    // Sources that were merged stop drawing, or their triangles would be drawn twice in the same
    // place.
    EXPECT_FALSE(seats->enabled());
    EXPECT_FALSE(boards->enabled());
    EXPECT_TRUE(lit->enabled());
    EXPECT_TRUE(other->enabled());
    // The sources are still there, named and in place: only their drawing moved.
    EXPECT_EQ(s.world.Find("Seats"), &seats->object());
    EXPECT_EQ(seats->transform().position(), Vec3(0, 5, 20));
    // No atlas: nothing merged, nothing switched off.
    auto* alone = s.Put("Alone", "Textures/seats", {0, 0, 0});
    // With nothing to take its place, a source that was switched off would vanish from the
    // picture.
    EXPECT_EQ(eng::MergeStatic(s.world, "None", {alone}, "Textures/no_such_atlas"), nullptr);
    EXPECT_TRUE(alone->enabled());
}

// The second argument of Advance says whether the view moved. The steps build on one another: the
// clock and the cheer's age carry over from each call to the next, so their order matters.
TEST(Crowd, ItsClockRunsWhileTheViewMovesOrItCheersAndHoldsAtRest) {
    eng::World w{eng::WorldConfig{}};
    auto* c = w.CreateObject("Crowd")->AddComponent<eng::CrowdRenderer>();
    c->cheerSeconds = 2;
    c->Advance(0.5f, false);
    EXPECT_EQ(c->clock(), 0.f) << "at rest the crowd holds still";
    c->Advance(0.5f, true);
    EXPECT_FLOAT_EQ(c->clock(), 0.5f);
    c->Cheer();
    EXPECT_TRUE(c->cheering());
    c->Advance(1.5f, false); // cheering: runs though the view stands
    EXPECT_FLOAT_EQ(c->clock(), 2.0f);
    EXPECT_FLOAT_EQ(c->cheerAge(), 1.5f);
    // The age would reach 1.5 + 1.0 = 2.5, past the 2 seconds set above. With no cheer under way
    // the age reads -1, which cannot be confused with a cheer that has just begun at 0.
    c->Advance(1.0f, false); // the cheer ends within this frame
    EXPECT_FALSE(c->cheering());
    EXPECT_EQ(c->cheerAge(), -1.f);
    // The value is read rather than written out, so how much of the step that ended the cheer
    // counts for the clock is left open.
    const float held = c->clock();
    c->Advance(1.0f, false);
    EXPECT_EQ(c->clock(), held);
    c->Advance(-1.0f, true); // a step back in time does not run it backwards
    EXPECT_EQ(c->clock(), held);
    // The wave sets off once a period and runs one turn of the bowl.
    c->wavePeriod = 20;
    c->waveSpeed = 1;
    EXPECT_TRUE(c->waveRunning());
    // The step is worked out from the present clock to land on 19 seconds: the wave's turn is over
    // by then, and the next is due at 20.
    c->Advance(19.f - c->clock(), true);
    EXPECT_FALSE(c->waveRunning());
}

TEST(Crowd, ItsBoundsHoldEveryCardInAnyPose) {
    eng::World w{eng::WorldConfig{}};
    auto* c = w.CreateObject("Crowd")->AddComponent<eng::CrowdRenderer>();
    c->members = {{{-10, 2, 20}, 3.14159f, {1, 0, 0}, 0.1f}, {{30, 8, -40}, 0, {0, 0, 1}, 0.9f}};
    const uint64_t before = c->version();
    // The members are edited directly, so whoever edits them has to call Changed afterwards; the
    // new version is how others can tell that the crowd differs.
    c->Changed();
    EXPECT_NE(c->version(), before);
    EXPECT_LE(c->boundsMin().x, -10 - c->cardSize.x / 2);
    EXPECT_LE(c->boundsMin().y, 2.f);
    EXPECT_GE(c->boundsMax().x, 30 + c->cardSize.x / 2);
    // The jump and the wave can lift a card at the same time, so the top allows for both over the
    // highest place, 8, and the card's own height.
    EXPECT_GE(c->boundsMax().y, 8 + c->cardSize.y + c->jumpHeight + c->waveHeight);
}

TEST(Crowd, ADrawTakesOnlyTheRunOfCardsInViewEvenAcrossTheRingsSeam) {
    eng::World w{eng::WorldConfig{}};
    auto* c = w.CreateObject("Crowd")->AddComponent<eng::CrowdRenderer>();
    c->centre = Vec3(0);
    // The cards stand half a degree apart, with the angle measured from +z towards +x, the same
    // way the looks below are turned.
    for (int i = 0; i < 720; ++i) { // a ring of cards 40 m round the middle, facing it
        const float a = float(i) / 720 * 6.2831853f;
        c->members.push_back({{40 * std::sin(a), 2, 40 * std::cos(a)}, a + 3.14159f, {1, 1, 1}, 0.5f});
    }
    c->Changed();
    const size_t n = c->members.size();
    for (float look : {0.f, 3.14159f, 1.5f}) { // +z, -z (across the seam of the angles), +x
        // 40 degrees is the vertical angle. At an aspect of 540 / 960 the view is about 23 degrees
        // wide, some 46 of the 720 cards, so a third of the ring is a generous limit.
        const eng::Mat4 proj = glm::perspective(glm::radians(40.f), 540.f / 960, 0.3f, 1000.f);
        const eng::Mat4 view = glm::lookAt(Vec3(0, 2, 0), Vec3(std::sin(look), 2, std::cos(look)), Vec3(0, 1, 0));
        uint32_t first = 0, count = 0;
        ASSERT_TRUE(eng::CrowdRun(*c, proj * view, first, count)) << look;
        EXPECT_LT(count, n / 3) << "more than the view's share of the ring drawn";
        int seenOutside = 0, seen = 0;
        // The cards are read from the list as it stands after Changed, because first and count are
        // positions in that list.
        for (size_t i = 0; i < n; ++i) {
            const eng::CrowdMember& m = c->members[i];
            if (!eng::InView(proj * view, m.position - Vec3(1.5f, 0, 1.5f), m.position + Vec3(1.5f, 3, 1.5f))) continue;
            ++seen;
            // Adding n before subtracting keeps the unsigned value from going below zero. With
            // first = 700 and count = 46, card 10 is at (10 + 720 - 700) % 720 = 30, inside the
            // run; card 100 is at 120, outside it.
            const size_t along = (i + n - first) % n; // its place in the run, going round
            seenOutside += along >= count;
        }
        EXPECT_GT(seen, 0);
        EXPECT_EQ(seenOutside, 0) << "a card in view is left out of the run looking at " << look;
        // Only the look of 3.14159 passes this test. The run's end is not folded back, so whoever
        // draws it has to continue from the first card once the list ends.
        if (look > 3) {
            EXPECT_GT(first + count, n) << "looking at the seam, the run goes on past the last card";
        }
    }
    // Seen from high above, all of it.
    const eng::Mat4 top = glm::perspective(glm::radians(60.f), 1.f, 1.f, 1000.f) *
                          glm::lookAt(Vec3(0, 200, 0), Vec3(0), Vec3(0, 0, 1));
    uint32_t first = 0, count = 0;
    // From 200 m up, 60 degrees reach about 115 m to each side, well past the ring's 40 m, so the
    // run must be the full list and not a part of it.
    ASSERT_TRUE(eng::CrowdRun(*c, top, first, count));
    EXPECT_EQ(count, n);
}

// A portrait view along +z with the crowd at z = 30, a stand 2 m behind it, and a net at z = 5
// between two ground shadows at z = 0 and z = 8. Sorted purely from far to near, the net would
// come between the shadows and keep them from sharing a draw.
struct CrowdScene {
    eng::World world{eng::WorldConfig{}};
    eng::Camera* cam = nullptr;
    eng::CrowdRenderer* crowd = nullptr;
    eng::MeshInfoCache meshes;
    CrowdScene() {
        auto* o = world.CreateObject("Camera");
        o->transform().SetPosition({0, 2, -10});
        o->transform().LookAt({0, 4, 30});
        cam = o->AddComponent<eng::Camera>();
        crowd = world.CreateObject("Crowd")->AddComponent<eng::CrowdRenderer>();
        crowd->SetSharedMaterial(std::make_shared<eng::Material>("Unlit/Texture", "Crowd"));
        for (int i = 0; i < 10; ++i) crowd->members.push_back({{float(i) * 3 - 15, 3, 30}, 3.14159f, {1, 1, 1}, 0.1f * float(i)});
        crowd->Changed();
        auto* stand = world.CreateObject("Stand");
        stand->transform().SetPosition({0, 5, 32});
        auto* r = stand->AddComponent<eng::MeshRenderer>();
        r->mesh = eng::Mesh::Quad(60, 20);
        r->SetSharedMaterial(std::make_shared<eng::Material>("Unlit/Color", "Stand"));
        auto* shadowA = world.CreateObject("ShadowA");
        shadowA->transform().SetPosition({1, 0.01f, 0});
        auto* sa = shadowA->AddComponent<eng::MeshRenderer>();
        sa->mesh = eng::Mesh::Plane(1, 1);
        // Both shadows use the same material object, so they can be drawn together. The net has
        // the same shader but its own material.
        sa->SetSharedMaterial(shadowLook);
        auto* net = world.CreateObject("Net");
        net->transform().SetPosition({0, 1, 5});
        auto* nr = net->AddComponent<eng::MeshRenderer>();
        nr->mesh = eng::Mesh::Quad(4, 2);
        nr->SetSharedMaterial(std::make_shared<eng::Material>("Transparent/Diffuse", "Net"));
        auto* shadowB = world.CreateObject("ShadowB");
        shadowB->transform().SetPosition({-1, 0.01f, 8}); // beyond the net
        auto* sb = shadowB->AddComponent<eng::MeshRenderer>();
        sb->mesh = eng::Mesh::Plane(1, 1);
        sb->SetSharedMaterial(shadowLook);
    }
    // Declared below the constructor yet ready for it: default member initialisers run before the
    // constructor's body, which hands this material to both shadows.
    std::shared_ptr<eng::Material> shadowLook = [] {
        auto m = std::make_shared<eng::Material>("Transparent/Diffuse", "Shadow");
        m->SetMainTexture(eng::Texture::Named("Textures/shadow"));
        return m;
    }();
    // Plans the frame afresh on each call, so changes to the scene between calls show in the next
    // list. Items point back into the scene, which therefore has to outlive the list.
    eng::DrawList List() {
        const eng::FramePlan plan = eng::PlanFrame({cam}, eng::RenderRegistry::Of(world), 540, 960, meshes);
        eng::PassContext ctx(plan);
        eng::DrawList list;
        list.cameras.push_back({plan.cameras[0].viewProj, plan.cameras[0].position, {0, 0, 0, 1}, 0, true});
        eng::AddClear(ctx, 0, list);
        eng::AddCrowds(ctx, 0, list);
        eng::AddOpaque(ctx, 0, list);
        eng::AddTransparent(ctx, 0, list);
        // Sorted first and batched after, so the positions the tests look at are those of the
        // finished list.
        list.Sort();
        list.Batch();
        return list;
    }
};

TEST(Crowd, IsOneDrawBeforeTheStandsAndTheGroundsBlendedLayersJoinFirst) {
    CrowdScene s;
    const eng::DrawList list = s.List();
    ASSERT_GE(list.items.size(), 4u);
    EXPECT_EQ(list.items[1].source, eng::DrawItem::Source::Crowd);
    EXPECT_EQ(list.items[1].crowd, s.crowd);
    EXPECT_EQ(list.items[2].pass, eng::Pass::Opaque);
    EXPECT_EQ(list.items[2].source, eng::DrawItem::Source::Mesh) << "the stand after the crowd";
    int crowds = 0;
    for (const auto& it : list.items) crowds += it.source == eng::DrawItem::Source::Crowd;
    EXPECT_EQ(crowds, 1);
    // Both soft shadows on the ground, one of them beyond the net, in one draw before the net.
    std::vector<const eng::DrawItem*> blended;
    // The loop keeps the list's order, so blended[0] is drawn before blended[1].
    for (const auto& it : list.items)
        if (it.pass == eng::Pass::Transparent) blended.push_back(&it);
    ASSERT_EQ(blended.size(), 2u);
    EXPECT_EQ(blended[0]->source, eng::DrawItem::Source::Batch);
    EXPECT_EQ(list.batches[size_t(blended[0]->batch)].members.size(), 2u);
    EXPECT_EQ(blended[1]->material->name, "Net");
    // Out of view: no draw.
    s.crowd->members = {{{0, 3, -60}, 0, {1, 1, 1}, 0}};
    s.crowd->Changed();
    for (const auto& it : s.List().items) EXPECT_NE(it.source, eng::DrawItem::Source::Crowd);
}

TEST(Crowd, AFrameAtRestStaysAsItWasUntilTheCrowdMoves) {
    CrowdScene s;
    const auto& reg = eng::RenderRegistry::Of(s.world);
    // Both are passed to each FrameSignature call and kept between them, so the calls follow on
    // from one another as successive frames do.
    uint64_t view = 0;
    bool moved = false;
    const uint64_t first = eng::FrameSignature({s.cam}, reg, 540, 960, 540, 960, 0, view, moved);
    EXPECT_EQ(eng::FrameSignature({s.cam}, reg, 540, 960, 540, 960, 0, view, moved), first);
    s.crowd->Advance(0.1f, false); // at rest: holds still
    EXPECT_EQ(eng::FrameSignature({s.cam}, reg, 540, 960, 540, 960, 0, view, moved), first);
    s.crowd->Cheer();
    // Cheering lets the clock run although the view stands still, and that alone has to change the
    // signature, or the frame would be taken for the one already drawn.
    s.crowd->Advance(0.1f, false);
    EXPECT_NE(eng::FrameSignature({s.cam}, reg, 540, 960, 540, 960, 0, view, moved), first);
    // At rest the parts drawn again are where the crowd stands, not the whole frame.
    eng::RestPlanner rest;
    std::vector<eng::ClipBox> parts;
    // The crowd is not advanced in this loop, so the planner sees an unchanged scene for one frame
    // more than kStillFrames and has settled before the crowd moves again.
    for (int i = 0; i < eng::RestPlanner::kStillFrames + 1; ++i)
        rest.Plan({s.cam}, reg, 540, 960, 0, false, s.meshes, {0, -1, 0}, parts);
    s.crowd->Advance(0.1f, false);
    ASSERT_TRUE(rest.Plan({s.cam}, reg, 540, 960, 0, false, s.meshes, {0, -1, 0}, parts));
    ASSERT_FALSE(parts.empty()) << "the cheering crowd is drawn again";
    // Looked up by the renderer's pointer; null would mean that the planner has no place on screen
    // for the crowd.
    const eng::ClipBox* seen = rest.Seen(s.crowd);
    ASSERT_NE(seen, nullptr);
    EXPECT_GT(seen->Area(), 0);
}

} // namespace
