#include "scenes/ShootWallLook.h"
#include "scenes/KickerLook.h"
#include "scenes/Outfit.h"
#include "scenes/StadiumLook.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Build.h"
#include "flow/MatchHints.h"
#include "match/DebugPanels.h"
#include "flow/SoundSettings.h"
#include "match/CrowdBed.h"
#include "match/GoalDetermine.h"
#include "match/SimpleSoundLogic.h"
#include "match/SoundManager.h"

#include <algorithm>
#include <cmath>

using namespace eng;

namespace {

// ---- scene values -----------------------------------------------------------
// The pitch texture covers 70 m x 70 m centred 28 m in front of the goal line
// (its markings: goal line at z = 0, penalty area 16.5 m, halfway line 52.5 m).
constexpr float kMarkingsSize = 70, kMarkingsCentreZ = -28, kMarkingsLift = 0.003f;
// A texel of the pitch image's plain grass border (its outer 4 texels of 1024), in texture
// coordinates: the grass round the marked square shows it.
constexpr float kPitchBorderTexel = 1.5f / 1024;
const Vec4 kSky{0.50f, 0.68f, 0.90f, 1};
const Vec4 kNetColour{1, 1, 1, 0.75f};
const Vec4 kFrameEdge{0.93f, 0.94f, 0.94f, 1}; // the bars' soft edges, as the lit white of their sides
// Net cords: one repeat of their tile is five meshes across and one up, 7.32 m / 8 x
// 2.44 m / 16 of net (the meshes of a goal's width and height: 40 x 16).
constexpr float kNetRepeatX = 7.32f / 8, kNetRepeatY = 2.44f / 16;
// -----------------------------------------------------------------------------

MeshRenderer* RendererOf(World& w, const char* name) {
    SceneObject* o = w.FindIncludingInactive(name);
    return o ? o->GetComponent<MeshRenderer>() : nullptr;
}

Material* MaterialOf(MeshRenderer* r) {
    return r && !r->sharedMaterials.empty() ? r->sharedMaterials[0].get() : nullptr;
}

void TextureIfNone(Material* m, const char* path) {
    if (m && !m->mainTexture()) m->SetMainTexture(Texture::Load(path));
}

MeshRenderer* AddQuadObject(World& w, const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos, Vec3 euler,
                            const char* shader, const char* texture) {
    SceneObject* o = w.CreateObject(name);
    o->transform().SetPosition(pos);
    o->transform().SetEulerAngles(euler);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    auto m = std::make_shared<Material>(shader, name);
    m->SetMainTexture(Texture::Load(texture));
    r->sharedMaterials = {m};
    r->castShadows = false;
    return r;
}

// The same box of net as the scene's (sides, roof, back), as four quads with their
// own texture coordinates in metres, so the cords keep one size on every face.
std::shared_ptr<Mesh> NetWithCords(const Mesh& shape) {
    if (shape.positions.size() != 8) return nullptr;
    const Vec3 lo = shape.positions[0], hi = shape.positions[6]; // (-x, 0, z0) and (x, y, z1)
    auto m = std::make_shared<Mesh>();
    m->name = "NetCords";
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 size) {
        const uint32_t base = uint32_t(m->positions.size());
        m->positions.insert(m->positions.end(), {a, b, c, d});
        const float u = size.x / kNetRepeatX, v = size.y / kNetRepeatY;
        m->uvs.insert(m->uvs.end(), {{0, 0}, {u, 0}, {u, v}, {0, v}});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const float w = hi.x - lo.x, h = hi.y - lo.y, d = hi.z - lo.z;
    quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {d, h}); // left
    quad({hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {d, h}); // right
    quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {w, d}); // roof
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {w, h}); // back
    return m;
}

// The whole ground as one flat mesh in the marked pitch's space (`hole` its square, `half`
// its half size, `plane` the grass rectangle moved there): the square with the pitch's
// texture over it, and round it a frame of four rectangles of plain grass.  The frame's
// points all take the texture at one texel of the image's plain border, the grass colour
// (the same point everywhere: no level is picked, that texel is what they show), so the
// ground is one draw and no ground pixel is shaded twice.  Null when the grass plane is
// not the expected flat rectangle round the square.
std::shared_ptr<Mesh> GroundWithMarkings(const Mesh& plane, Vec3 planeAt, float half) {
    if (plane.positions.size() != 4) return nullptr;
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const Vec3& q : plane.positions) {
        const Vec3 p = q + planeAt;
        if (std::abs(q.y) > 1e-4f) return nullptr;
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z); z1 = std::max(z1, p.z);
    }
    if (-half <= x0 || half >= x1 || -half <= z0 || half >= z1) return nullptr;
    auto m = std::make_shared<Mesh>();
    m->name = "Ground";
    const Vec2 border(kPitchBorderTexel, kPitchBorderTexel);
    auto rect = [&](float ax, float az, float bx, float bz, bool marked) {
        const uint32_t base = uint32_t(m->positions.size());
        m->positions.insert(m->positions.end(), {{ax, 0, az}, {ax, 0, bz}, {bx, 0, bz}, {bx, 0, az}});
        m->normals.insert(m->normals.end(), 4, Vec3(0, 1, 0));
        // The pitch image: u along +x, v along -z (as Mesh::Plane maps it).
        auto uv = [&](float x, float z) { return marked ? Vec2((x + half) / (2 * half), (half - z) / (2 * half)) : border; };
        m->uvs.insert(m->uvs.end(), {uv(ax, az), uv(ax, bz), uv(bx, bz), uv(bx, az)});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3}); // facing +y
    };
    rect(-half, -half, half, half, true);
    rect(x0, z0, x1, -half, false);   // the near side, whole width
    rect(x0, half, x1, z1, false);    // the far side, whole width
    rect(x0, -half, -half, half, false); // left of the square
    rect(half, -half, x1, half, false);  // right of it
    return m;
}

} // namespace

void AddShootWallLookAndSound(World& w) {
    // The ground: the marked pitch and the plain grass round it in one mesh and one draw
    // (its lines smooth far away: two levels blended, several samples along the slant).
    // The grass object and its collider stay; only its drawing moves into the ground's.
    MeshRenderer* pitch = AddQuadObject(w, "PitchMarkings", Mesh::Plane(kMarkingsSize, kMarkingsSize),
                                        {0, kMarkingsLift, kMarkingsCentreZ}, {0, 0, 0}, "Diffuse", "Textures/pitch");
    if (const auto& t = pitch->sharedMaterials[0]->mainTexture()) t->filter = Texture::Filter::Trilinear;
    if (auto* g = RendererOf(w, "Grass"); g && g->mesh) {
        g->castShadows = false;
        const Vec3 at = g->transform().position() - Vec3(0, kMarkingsLift, kMarkingsCentreZ);
        if (auto ground = GroundWithMarkings(*g->mesh, at, kMarkingsSize / 2)) {
            pitch->mesh = ground;
            g->SetEnabled(false);
        }
    }

    // The goal frame's bars: soft edges in the white they are lit to.
    if (MeshRenderer* bar = RendererOf(w, "CrossbarMesh"))
        if (Material* m = MaterialOf(bar)) m->SetColor("_EdgeColor", kFrameEdge);

    // The ball chosen in the outfit editor (its material, shared), or plain panels when the
    // menu has not run; its own soft shadow object stands for its shadow.
    if (MeshRenderer* ball = RendererOf(w, "Ball")) {
        if (const auto& football = Outfit::Current().football) ball->SetSharedMaterial(football);
        else TextureIfNone(MaterialOf(ball), "Textures/ball");
        ball->castShadows = false;
    }
    if (MeshRenderer* shadow = RendererOf(w, "BallShadow")) {
        TextureIfNone(MaterialOf(shadow), "Textures/shadow");
        shadow->castShadows = false;
    }
    if (SceneObject* ballObj = w.FindIncludingInactive("Ball"))
        if (auto* trail = ballObj->GetComponent<TrailRenderer>()) TextureIfNone(trail->sharedMaterial.get(), "Textures/trail");

    // The net: cords on its faces.  Its material stays the one the camera switch fades.
    if (MeshRenderer* net = RendererOf(w, "Net")) {
        if (net->mesh) if (auto cords = NetWithCords(*net->mesh)) net->mesh = cords;
        if (Material* m = MaterialOf(net)) {
            TextureIfNone(m, "Textures/net_tile");
            m->SetColor(kNetColour);
        }
        net->castShadows = false;
    }

    // Goal-detection pictures and the highlighted areas.
    if (auto* gd = w.FindComponent<GoalDetermine>(true)) {
        if (!gd->_centerNormal || gd->_centerNormal->file().empty()) gd->_centerNormal = Texture::Load("Goal/center_normal");
        if (!gd->_centerCritical || gd->_centerCritical->file().empty())
            gd->_centerCritical = Texture::Load("Goal/center_critical");
    }
    TextureIfNone(MaterialOf(RendererOf(w, "GoalSuccessIcon")), "Goal/goal_icon");
    for (const char* name : {"EffectTop", "EffectLeft", "EffectRight", "EffectCornerLeft", "EffectCornerRight"})
        TextureIfNone(MaterialOf(RendererOf(w, name)), "Textures/area_highlight");

    // The stands all round, the boards, and the sky above; the footballer at the ball.
    AddStadium(w);
    AddKicker(w);
    for (SceneObject* o : w.objects())
        if (auto* cam = o->GetComponent<Camera>()) cam->backgroundColor = kSky;

    // Sound: the manager and the logic that plays the kick, the keeper's touch and the outcome.
    if (!w.FindComponent<SoundManager>(true)) w.CreateObject("SoundManager")->AddComponent<SoundManager>();
    if (!w.FindComponent<SimpleSoundLogic>(true)) w.CreateObject("SimpleSoundLogic")->AddComponent<SimpleSoundLogic>();
    // The player's stored switches and the button clicks; the crowd under the play.
    if (!w.FindComponent<SoundSettings>(true)) w.CreateObject("SoundSettings")->AddComponent<SoundSettings>();
    if (!w.FindComponent<CrowdBed>(true)) w.CreateObject("CrowdBed")->AddComponent<CrowdBed>();
}

void AddMatchHints(World& w) {
    namespace ui = eng::ui;
    SceneObject* canvas = ui::MakeCanvas(w, "HintCanvas", {1080, 1920}, 9);
    auto* hints = w.CreateObject("MatchHints")->AddComponent<MatchHints>();
    hints->levelText = Ref<ui::Text>(ui::MakeText(canvas, "LevelText", "", ui::Box{{0.5f, 1}, {0, -85}, {420, 90}}, 64));
    SceneObject* hint = w.CreateObject("SwipeHint", canvas);
    hint->AddComponent<ui::Widget>()->Stretch();
    ui::MakeText(hint, "SwipeHintText", "Swipe up to shoot", ui::Box{{0.5f, 0}, {0, 200}, {900, 90}}, 62,
                 {1, 1, 0.75f, 1});
    hints->swipeHint = Ref<SceneObject>(hint);
    // The testers' tuning panels cover the lower screen: the hint steps aside while they are open.
    if (auto* tools = w.FindComponent<DebugPanels>(true)) {
        Ref<DebugPanels> ref(tools);
        hints->coveredNow = [ref] { return ref && ref->isOpen; };
    }
}
