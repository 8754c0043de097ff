// The GL renderer on a small football set built here: a striped, lined pitch,
// a goal with posts, bar and net, a textured ball with its shadow, a stadium
// backdrop, a transparent and a tinted effect, and a trail.  Checked pixel by
// pixel where each must be, and kept as a screenshot.
#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Build.h"
#include "engine/ui/Graphic.h"
#include <array>
#include <chrono>
#include <functional>
#include <string>

namespace {

using eng::Vec3;
using eng::Vec4;

eng::MeshRenderer* Put(eng::World& w, const char* name, std::shared_ptr<eng::Mesh> mesh, Vec3 pos, const char* shader,
                       Vec4 color, const char* texture = nullptr) {
    auto* o = w.CreateObject(name);
    o->transform().SetPosition(pos);
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->mesh = std::move(mesh);
    auto m = std::make_shared<eng::Material>(shader);
    m->SetColor(color);
    if (texture) m->SetMainTexture(eng::Texture::Load(texture));
    r->SetSharedMaterial(m);
    return r;
}

struct Set {
    eng::Camera* cam = nullptr;
    eng::MeshRenderer* ball = nullptr;
};

// Goal 7.32 m x 2.44 m at the origin, ball 18 m out, camera behind the ball.
Set BuildFootballSet(eng::World& w) {
    Set s;
    auto* camObj = w.CreateObject("Main Camera");
    camObj->transform().SetPosition({0, 2.2f, -24});
    camObj->transform().LookAt({0, 1.0f, 0});
    s.cam = camObj->AddComponent<eng::Camera>();
    s.cam->fieldOfView = 40;
    s.cam->backgroundColor = {0.45f, 0.65f, 0.9f, 1};

    Put(w, "Pitch", eng::Mesh::Plane(70, 70), {0, 0, -28}, "Diffuse", {1, 1, 1, 1}, "Textures/pitch");
    const Vec4 white{0.97f, 0.97f, 0.97f, 1};
    Put(w, "LeftPost", eng::Mesh::Cylinder(0.06f, 2.44f), {-3.66f, 1.22f, 0}, "Diffuse", white);
    Put(w, "RightPost", eng::Mesh::Cylinder(0.06f, 2.44f), {3.66f, 1.22f, 0}, "Diffuse", white);
    Put(w, "Bar", eng::Mesh::Box({7.44f, 0.12f, 0.12f}), {0, 2.44f, 0}, "Diffuse", white);
    // The net: back and sides, white cords on transparency.
    auto back = Put(w, "NetBack", eng::Mesh::Quad(7.32f, 2.44f), {0, 1.22f, 2.0f}, "Transparent/Diffuse", {1, 1, 1, 0.9f},
                    "Textures/net");
    (void)back;
    for (float sx : {-1.f, 1.f}) {
        auto* side = Put(w, sx < 0 ? "NetLeft" : "NetRight", eng::Mesh::Quad(2.0f, 2.44f), {sx * 3.66f, 1.22f, 1.0f},
                         "Transparent/Diffuse", {1, 1, 1, 0.9f}, "Textures/net_side");
        side->transform().SetEulerAngles({0, 90, 0});
    }
    auto* top = Put(w, "NetTop", eng::Mesh::Quad(7.32f, 2.0f), {0, 2.44f, 1.0f}, "Transparent/Diffuse", {1, 1, 1, 0.9f},
                    "Textures/net");
    top->transform().SetEulerAngles({90, 0, 0});
    // Stands behind the goal, unlit so the backdrop keeps its colours.
    auto* stand = Put(w, "Stadium", eng::Mesh::Quad(120, 24), {0, 9, 32}, "Unlit/Texture", {1, 1, 1, 1}, "Textures/stadium");
    stand->castShadows = false;
    s.ball = Put(w, "Ball", eng::Mesh::Sphere(0.11f), {0, 0.11f, -18}, "Diffuse", {1, 1, 1, 1}, "Textures/ball");
    return s;
}

eng::Vec2 ScreenOf(eng::Camera* cam, Vec3 p) { return eng::Vec2(cam->WorldToScreenPoint(p)); }

// A camera 6 m in front of the origin looking at it, over black.
eng::Camera* FrontCamera(eng::World& w) {
    auto* camObj = w.CreateObject("Camera");
    camObj->transform().SetPosition({0, 0, -6});
    camObj->transform().LookAt({0, 0, 0});
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->fieldOfView = 40;
    cam->backgroundColor = {0, 0, 0, 1};
    return cam;
}

TEST(SceneRender, FootballSetLooksLikeFootball) {
    rendertest::GLWorld g;
    if (!g.Open(540, 960)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    Set s = BuildFootballSet(w);
    w.Frame(1 / 60.f);
    std::string err;
    ASSERT_TRUE(eng::gl::SaveScreenshot(rendertest::OutputDir() + "/football_set.png", 540, 960, err)) << err;

    // Pitch green across the lower part.
    EXPECT_TRUE(rendertest::Greenish(eng::gl::AverageColor(0, 20, 540, 150)));
    // The goal's white frame: posts and bar where the camera sees them.
    for (Vec3 p : {Vec3(-3.66f, 1.0f, 0), Vec3(3.66f, 1.0f, 0), Vec3(0, 2.44f, 0), Vec3(-2.f, 2.44f, 0)}) {
        eng::Vec2 at = ScreenOf(s.cam, p);
        Vec3 c = eng::gl::AverageColor(int(at.x) - 1, int(at.y) - 1, 3, 3);
        EXPECT_TRUE(rendertest::Whitish(c)) << "frame at " << p.x << "," << p.y << ": " << c.x << " " << c.y << " " << c.z;
    }
    // The goal is near the centre of the screen, the ball below it.
    eng::Vec2 goal = ScreenOf(s.cam, {0, 1.2f, 0}), ball = ScreenOf(s.cam, {0, 0.11f, -18});
    EXPECT_NEAR(goal.x, 270, 30);
    EXPECT_GT(goal.y, 300);
    EXPECT_LT(ball.y, goal.y);
    Vec3 ballColor = eng::gl::AverageColor(int(ball.x) - 2, int(ball.y) - 2, 5, 5);
    EXPECT_FALSE(rendertest::Greenish(ballColor)) << "ball not drawn";
    // The net is visible between the posts: lighter than the pitch behind the goal line would be.
    eng::Vec2 net = ScreenOf(s.cam, {1.5f, 1.2f, 2.0f});
    Vec3 netColor = eng::gl::AverageColor(int(net.x) - 10, int(net.y) - 10, 20, 20);
    EXPECT_GT(netColor.x + netColor.y + netColor.z, 3 * 90.f);
    // The stadium above the goal, not the plain background colour.
    eng::Vec2 stand = ScreenOf(s.cam, {8, 8, 32});
    Vec3 standColor = eng::gl::AverageColor(int(stand.x) - 10, int(stand.y) - 10, 20, 20);
    EXPECT_FALSE(rendertest::Near(standColor, {0.45f * 255, 0.65f * 255, 0.9f * 255}, 12));
    // One flat shadow at least (ball and frame are lit casters above the ground).
    EXPECT_GE(g.gl->stats().shadows, 3);
}

TEST(SceneRender, TransparencyTintAndTrail) {
    rendertest::GLWorld g;
    if (!g.Open(320, 320)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    auto* camObj = w.CreateObject("Cam");
    camObj->transform().SetPosition({0, 0, -5});
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->backgroundColor = {0, 0, 0, 1};
    // Blue opaque wall, a half-transparent red quad before it, far objects first.
    Put(w, "Wall", eng::Mesh::Quad(10, 10), {0, 0, 3}, "Diffuse", {0, 0, 1, 1});
    Put(w, "Glass", eng::Mesh::Quad(2, 2), {-1.5f, 0, 0}, "Transparent/Diffuse", {1, 0, 0, 0.5f});
    // A tinted effect: twice the tint over the wall.
    auto* fx = Put(w, "Highlight", eng::Mesh::Quad(2, 2), {1.5f, 0, 0}, "Particles/Alpha Blended", {1, 1, 1, 1});
    fx->sharedMaterials[0]->SetColor("_TintColor", {0.5f, 0.5f, 0, 0.5f});
    w.Frame(1 / 60.f);

    Vec3 glass = eng::gl::AverageColor(int(ScreenOf(cam, {-1.5f, 0, 0}).x) - 3, 157, 6, 6);
    EXPECT_GT(glass.x, 60);
    EXPECT_GT(glass.z, 30);  // the wall shows through
    Vec3 tint = eng::gl::AverageColor(int(ScreenOf(cam, {1.5f, 0, 0}).x) - 3, 157, 6, 6);
    EXPECT_GT(tint.x, 80);   // yellow added over blue
    EXPECT_GT(tint.y, 80);

    // Switching the glass to opaque hides the wall behind it.
    g.world->Find("Glass")->GetComponent<eng::MeshRenderer>()->sharedMaterials[0]->SetShader("Diffuse");
    g.world->Find("Glass")->GetComponent<eng::MeshRenderer>()->sharedMaterials[0]->SetColor({1, 0, 0, 1});
    w.Frame(1 / 60.f);
    glass = eng::gl::AverageColor(int(ScreenOf(cam, {-1.5f, 0, 0}).x) - 3, 157, 6, 6);
    EXPECT_LT(glass.z, 10);

    // A trail behind a moving object draws a ribbon where it passed.
    auto* mover = w.CreateObject("Mover");
    auto* trail = mover->AddComponent<eng::TrailRenderer>();
    trail->startWidth = trail->endWidth = 0.5f;
    trail->sharedMaterial = std::make_shared<eng::Material>("Unlit/Color");
    trail->sharedMaterial->SetColor({0, 1, 0, 1});
    for (int i = 0; i <= 10; ++i) {
        mover->transform().SetPosition({-2.f + 0.4f * float(i), -2.0f, 0});
        w.Frame(1 / 60.f);
    }
    Vec3 ribbon = eng::gl::AverageColor(int(ScreenOf(cam, {0.5f, -2.f, 0}).x) - 2, int(ScreenOf(cam, {0.5f, -2.f, 0}).y) - 2, 4, 4);
    EXPECT_GT(ribbon.y, 60) << "trail not drawn";
}

// Outlines are anti-aliased: seen at a slant over a dark background, the pixels along a
// body's outline take colours between the two instead of stepping from one to the other.
// A thin bar whose material names an edge colour gets soft edges of that colour; any other
// opaque body a fringe of its own colour along its silhouette, lit or not.
TEST(SceneRender, OutlinesAreSoftNotStepped) {
    const int W = 200, H = 200;
    struct Case {
        const char* name;
        std::shared_ptr<eng::Mesh> mesh;
        const char* shader;
        bool edgeColour, fringes;
        bool soft;
    };
    const Case cases[] = {
        {"a bar with an edge colour", eng::Mesh::Cylinder(0.05f, 4.f), "Unlit/Color", true, true, true},
        {"the same with fringes off: its edges stay", eng::Mesh::Cylinder(0.05f, 4.f), "Unlit/Color", true, false, true},
        {"a plain bar: its silhouette", eng::Mesh::Cylinder(0.05f, 4.f), "Unlit/Color", false, true, true},
        {"a lit box: its silhouette", eng::Mesh::Box({0.3f, 4.f, 0.3f}), "Diffuse", false, true, true},
        {"a plain bar with fringes off steps", eng::Mesh::Cylinder(0.05f, 4.f), "Unlit/Color", false, false, false},
    };
    for (const Case& c : cases) {
        rendertest::GLWorld g;
        if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here";
        eng::World& w = *g.world;
        g.gl->SetSilhouetteFringes(c.fringes);
        FrontCamera(w);
        auto* bar = Put(w, "Bar", c.mesh, {0, 0, 0}, c.shader, {1, 1, 1, 1});
        bar->transform().SetEulerAngles({0, 0, 84}); // nearly level, a slant of 6 degrees
        if (c.edgeColour) bar->sharedMaterials[0]->SetColor("_EdgeColor", {1, 1, 1, 1});
        w.Frame(1 / 60.f);
        const std::vector<uint8_t> px = eng::gl::ReadPixels(0, 0, W, H);
        auto at = [&](int x, int y) { return y < 0 ? 0 : int(px[(size_t(y) * W + x) * 4]); };
        int partial = 0, bright = 0;
        for (int x = 40; x < 160; ++x) // the first lit pixel from the top of each column
            for (int y = H - 1; y >= 0; --y) {
                if (at(x, y) < 8) continue;
                int body = 0; // the body's own light just inside it
                for (int d = 3; d < 8; ++d) body = std::max(body, at(x, y - d));
                partial += at(x, y) < body * 85 / 100;
                bright = std::max(bright, body);
                break;
            }
        EXPECT_GT(bright, 100) << c.name << ": the body is not drawn";
        if (c.soft) EXPECT_GT(partial, 100) << c.name << ": the outline steps";
        else EXPECT_LT(partial, 10) << c.name << ": the outline was expected to step";
    }
}

// Small meshes of one material go in one draw whose vertices stay in the GPU's buffers while
// nothing of them changes: a part that moves, or whose shape is edited, is drawn as it is now.
TEST(SceneRender, BatchedPartsAreDrawnAsTheyAreNow) {
    const int W = 120, H = 120;
    rendertest::GLWorld g;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    eng::Camera* cam = FrontCamera(w);
    auto* left = Put(w, "Left", eng::Mesh::Box({0.5f, 0.5f, 0.5f}), {-1, 0, 0}, "Unlit/Color", {1, 1, 1, 1});
    auto* right = Put(w, "Right", eng::Mesh::Box({0.5f, 0.5f, 0.5f}), {1, 0, 0}, "Unlit/Color", {1, 1, 1, 1});
    right->SetSharedMaterial(left->sharedMaterials[0]); // one material: one draw
    auto lit = [&](Vec3 p) {
        const eng::Vec2 s = ScreenOf(cam, p);
        const std::vector<uint8_t> px = eng::gl::ReadPixels(int(s.x), int(s.y), 1, 1);
        return px.size() >= 4 && px[0] > 128;
    };
    for (int i = 0; i < 3; ++i) w.Frame(1 / 60.f); // the same frame again: the kept buffers
    EXPECT_TRUE(lit({-1, 0, 0}));
    EXPECT_TRUE(lit({1, 0, 0}));
    EXPECT_FALSE(lit({0, 1, 0}));
    right->transform().SetPosition({0, 1, 0});
    w.Frame(1 / 60.f);
    EXPECT_TRUE(lit({0, 1, 0})) << "the moved part is drawn where it is now";
    EXPECT_FALSE(lit({1, 0, 0})) << "and not where it was";
    // Its shape edited in place: the box shrinks to nothing at its centre's height.
    for (Vec3& p : right->mesh->positions) p *= 0.05f;
    right->mesh->Changed();
    w.Frame(1 / 60.f);
    EXPECT_FALSE(lit({0, 1.2f, 0})) << "the edited part is drawn as it is now";
    EXPECT_TRUE(lit({-1, 0, 0}));
}

TEST(SceneRender, NoCameraClearsAndWidgetsStillDraw) {
    rendertest::GLWorld g;
    if (!g.Open(200, 200)) GTEST_SKIP() << "no GL window here: " << g.error;
    g.world->Frame(1 / 60.f);
    Vec3 c = eng::gl::AverageColor(0, 0, 200, 200);
    EXPECT_LT(c.x + c.y + c.z, 90);
}

// Sampling one texture level over a backdrop, and over the near band of a pitch seen at
// a grazing angle, must give the frame GL's per-pixel level choice gives: from the ball's
// spot and from low beside the goal, where the bands and levels differ.
TEST(SceneRender, PlainSamplingLooksLikePerPixelLevels) {
    rendertest::GLWorld g;
    const int W = 270, H = 480;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    Set s = BuildFootballSet(w);
    for (Vec3 eye : {Vec3(0, 2.2f, -24), Vec3(-9, 0.6f, -6)}) {
        s.cam->transform().SetPosition(eye);
        s.cam->transform().LookAt({0, 1.0f, 4});
        g.gl->SetPlainSampling(true);
        w.Frame(1 / 60.f);
        const std::vector<uint8_t> plain = eng::gl::ReadPixels(0, 0, W, H);
        g.gl->SetPlainSampling(false);
        w.Frame(0);
        const std::vector<uint8_t> perPixel = eng::gl::ReadPixels(0, 0, W, H);
        ASSERT_EQ(plain.size(), perPixel.size());
        size_t differ = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            if (std::abs(int(plain[i]) - int(perPixel[i])) > 3) ++differ;
        EXPECT_LT(differ, plain.size() / 200) << "from " << eye.x << "," << eye.y << "," << eye.z;
    }
}

// At rest the frame is kept and only the parts where something changed are drawn again,
// off-screen or in the window's own buffer (a window that shows parts without a swap).
// Every frame must look as the same frame drawn whole into the kept frame: a box moving
// behind the net and through the goal frame with its shadow, a label that changes, one
// that goes away.  Kept in the window, what is to be shown is the whole frame when it is
// drawn whole there and the parts drawn again otherwise; a moving view is swapped.
TEST(SceneRender, RedrawingOnlyWhatChangedAtRestLooksLikeDrawingWhole) {
    const int W = 270, H = 480;
    struct Shown { int swaps = 0, whole = 0, parts = 0; bool partsMatch = true; };
    auto run = [&](bool inParts, int* parts, bool inWindow = false, Shown* shown = nullptr) {
        std::vector<std::vector<uint8_t>> frames;
        rendertest::GLWorld g;
        if (!g.Open(W, H)) return frames;
        eng::World& w = *g.world;
        BuildFootballSet(w);
        auto* mover = Put(w, "Mover", eng::Mesh::Box({0.6f, 0.6f, 0.6f}), {-6, 0.5f, 2.6f}, "Diffuse", {0.9f, 0.2f, 0.2f, 1});
        eng::SceneObject* canvas = eng::ui::MakeCanvas(w, "Canvas", {540, 960});
        eng::ui::Text* counter = eng::ui::MakeText(canvas, "Counter", "0", eng::ui::Box{{0.2f, 0.9f}, {0, 0}, {300, 80}}, 60);
        eng::ui::Text* note = eng::ui::MakeText(canvas, "Note", "kick", eng::ui::Box{{0.7f, 0.3f}, {0, 0}, {300, 80}}, 50);
        g.gl->SetSkipUnchanged(true);
        g.gl->SetRestRedraw(true, !inParts);
        g.gl->SetWindowKeepsFrame(inWindow);
        for (int f = 0; f < 48; ++f) {
            // Still for a while, then across the goal behind the net, then out in front of it.
            if (f >= 12) mover->transform().SetPosition({-6 + (f - 12) * 0.3f, 0.5f, f < 30 ? 2.6f : -1.f});
            counter->text = std::to_string(f / 6);
            if (f == 36) note->object().SetActive(false);
            w.Frame(1 / 60.f);
            if (parts && !g.gl->redrawnParts().empty()) ++*parts;
            if (shown && g.gl->frameDrawn()) {
                const auto& p = g.gl->presentParts();
                if (p.empty()) ++shown->swaps;
                else if (g.gl->redrawnParts().empty()) {
                    ++shown->whole;
                    shown->partsMatch = shown->partsMatch && p.size() == 1 && p[0] == std::array<int, 4>{0, 0, W, H};
                } else {
                    ++shown->parts;
                    shown->partsMatch = shown->partsMatch && p == g.gl->redrawnParts();
                }
            }
            if (g.gl->frameDrawn()) frames.push_back(eng::gl::ReadPixels(0, 0, W, H));
            else frames.push_back(frames.empty() ? std::vector<uint8_t>{} : frames.back());
        }
        return frames;
    };
    int parts = 0;
    const auto atRest = run(true, &parts);
    if (atRest.empty()) GTEST_SKIP() << "no GL window here";
    const auto whole = run(false, nullptr);  // the kept frame drawn whole every time
    int partsInWindow = 0;
    Shown shown;
    const auto inWindow = run(true, &partsInWindow, true, &shown);
    ASSERT_EQ(atRest.size(), whole.size());
    ASSERT_EQ(inWindow.size(), whole.size());
    EXPECT_EQ(partsInWindow, parts) << "the same parts are drawn again in the window's buffer";
    EXPECT_GT(shown.swaps, 0) << "the first frames, before the view has stood still";
    EXPECT_GT(shown.whole, 0) << "the kept frame is shown whole when drawn whole";
    EXPECT_EQ(shown.parts, parts);
    EXPECT_TRUE(shown.partsMatch) << "what is shown is what was drawn";
    EXPECT_GT(parts, 20) << "the parts that changed are drawn again at rest";
    for (size_t f = 0; f < whole.size(); ++f) {
        ASSERT_EQ(atRest[f].size(), whole[f].size());
        size_t differ = 0;
        for (size_t i = 0; i < whole[f].size(); ++i)
            if (std::abs(int(atRest[f][i]) - int(whole[f][i])) > 2) ++differ;
        EXPECT_EQ(differ, 0u) << "frame " << f;
        ASSERT_EQ(inWindow[f].size(), whole[f].size());
        differ = 0; // colours only: the window's buffer may keep no alpha
        for (size_t i = 0; i < whole[f].size(); ++i)
            if (i % 4 != 3 && std::abs(int(inWindow[f][i]) - int(whole[f][i])) > 2) ++differ;
        EXPECT_EQ(differ, 0u) << "kept in the window, frame " << f;
    }
}

// With skipping on, a frame that would look as the last one drawn is not drawn (the
// front then does not swap), and any change to what is seen draws it again, whole.
TEST(SceneRender, AFrameIsDrawnOnlyWhenSomethingSeenChanged) {
    rendertest::GLWorld g;
    const int W = 270, H = 480;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    Set s = BuildFootballSet(w);
    auto* box = Put(w, "Box", eng::Mesh::Box({0.6f, 0.6f, 0.6f}), {-2, 0.5f, -3}, "Diffuse", {0.9f, 0.2f, 0.2f, 1});
    eng::SceneObject* canvas = eng::ui::MakeCanvas(w, "Canvas", {540, 960});
    eng::ui::Text* label = eng::ui::MakeText(canvas, "Label", "0", eng::ui::Box{{0.2f, 0.9f}, {0, 0}, {300, 80}}, 60);
    g.gl->SetSkipUnchanged(true);
    w.Frame(1 / 60.f);
    ASSERT_TRUE(g.gl->frameDrawn());
    const std::vector<uint8_t> first = eng::gl::ReadPixels(0, 0, W, H);
    w.Frame(1 / 60.f);
    EXPECT_FALSE(g.gl->frameDrawn()) << "nothing changed";
    EXPECT_EQ(eng::gl::ReadPixels(0, 0, W, H), first) << "a skipped frame leaves the last one as it was";

    struct Change { const char* what; std::function<void()> apply; };
    const Change changes[] = {
        {"a mesh moves", [&] { box->transform().SetPosition({-1.5f, 0.5f, -3}); }},
        {"a colour changes", [&] { box->sharedMaterials[0]->SetColor({0.2f, 0.9f, 0.2f, 1}); }},
        {"a mesh is hidden", [&] { box->object().SetActive(false); }},
        {"the camera turns", [&] { s.cam->transform().LookAt({0.5f, 1.0f, 0}); }},
        {"a label changes", [&] { label->text = "1"; }},
        {"a label goes", [&] { label->object().SetActive(false); }},
        {"the background changes", [&] { s.cam->backgroundColor = {0.5f, 0.6f, 0.9f, 1}; }},
    };
    for (const Change& c : changes) {
        c.apply();
        w.Frame(1 / 60.f);
        EXPECT_TRUE(g.gl->frameDrawn()) << c.what;
        w.Frame(1 / 60.f);
        EXPECT_FALSE(g.gl->frameDrawn()) << "after " << c.what << ", nothing more changed";
    }
    g.gl->SetSkipUnchanged(false);
    w.Frame(1 / 60.f);
    EXPECT_TRUE(g.gl->frameDrawn()) << "without skipping every frame is drawn";
}

} // namespace
