#include "scenes/StadiumLook.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticMerge.h"
#include "engine/render/Texture.h"
#include "match/CrowdCheer.h"
#include <cmath>

using namespace eng;

namespace {

// ---- scene values (metres) ----
// The bowl: each stand's front edge stands on the low wall at the pitch's edge, its
// top edge lies further out and higher; neighbouring stands share their end edges.
constexpr float kFrontBackZ = 14;     // behind the goal, beyond the behind-goal camera (10 m)
constexpr float kFrontFarZ = -75;     // behind the kicker's end
constexpr float kFrontSideX = 38;
constexpr float kRise = 16, kDepth = 28; // from the front edge to the top edge
constexpr float kWallHeight = 1.0f;   // the stands start above the boards' top
constexpr float kFasciaHeight = 3.2f; // the roof's edge above the top row
// Texture scale: one crowd texture is 32 seats (16 m) wide and 16 rows (12.8 m of slope) deep;
// one board strip is six panels, 16 m long.
constexpr float kCrowdRepeatU = 16, kCrowdRepeatV = 12.8f, kBoardRepeat = 16;
// Advertising boards: 1 m high, a little in front of each stand.
constexpr float kBoardHeight = 1.0f, kBoardBackZ = 12.5f, kBoardFarZ = -73.5f, kBoardSideX = 36.5f;
// The crowd: cards of three rows of six spectators, one card row every three rows of seats
// (a few thousand cards at most: every point of them is moved by the GPU, every frame the
// view moves); muted colours, so that the stands read as a crowd rather than confetti.
constexpr float kCardWidth = 3.0f, kCardHeight = 2.0f;
constexpr int kCardRows = 13;
const Vec4 kCrowdLight{0.9f, 0.9f, 0.9f, 1};
const Vec3 kHomeShirts[] = {{0.82f, 0.1f, 0.12f}, {0.95f, 0.95f, 0.95f}};
const Vec3 kAwayShirts[] = {{0.12f, 0.25f, 0.75f}, {0.98f, 0.82f, 0.1f}};
const Vec3 kOtherShirts[] = {{0.1f, 0.55f, 0.25f}, {0.15f, 0.15f, 0.18f}, {0.9f, 0.45f, 0.1f}, {0.55f, 0.2f, 0.6f}};
const Vec4 kWallColour{0.22f, 0.23f, 0.26f, 1};
const Vec4 kFasciaColour{0.16f, 0.17f, 0.2f, 1};
// -----------------------------------------------------------------------------

struct Corner { Vec3 p; Vec2 uv; };

// A stand's seating as the crowd fills it: its front edge l0..r0, its top edge l1..r1.
struct Seating { Vec3 l0, r0, l1, r1; };

float Hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 374761393u + b * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// Fills each stand with cards facing the pitch, row after row, centred along each row;
// shirts in the home and away colours by blocks, a quarter in anything.
void FillCrowd(CrowdRenderer& crowd, const std::vector<Seating>& stands) {
    crowd.members.clear();
    uint32_t id = 0;
    for (const Seating& s : stands) {
        // Square to the rows, towards the pitch (down the stand).
        const Vec3 row = s.r0 - s.l0;
        Vec3 in = glm::normalize(Vec3(row.z, 0, -row.x));
        if (glm::dot(in, s.l0 - s.l1) < 0) in = -in;
        const float yaw = std::atan2(in.x, in.z);
        for (int row = 0; row < kCardRows; ++row) {
            const float t = (float(row) + 0.5f) / float(kCardRows);
            const Vec3 a = s.l0 + (s.l1 - s.l0) * t, b = s.r0 + (s.r1 - s.r0) * t;
            const int n = std::max(1, int(glm::length(b - a) / kCardWidth));
            for (int k = 0; k < n; ++k, ++id) {
                CrowdMember m;
                m.position = a + (b - a) * ((float(k) + 0.5f) / float(n));
                m.yaw = yaw;
                const bool home = (k / 6) % 2 == 0;
                const float pick = Hash01(id, 1);
                m.shirt = pick < 0.75f ? (home ? kHomeShirts : kAwayShirts)[Hash01(id, 2) < 0.7f ? 0 : 1]
                                       : kOtherShirts[int(Hash01(id, 3) * 4) % 4];
                m.shirt = (m.shirt * 0.7f + Vec3(0.12f)) * (0.6f + 0.3f * Hash01(id, 4));
                m.seed = Hash01(id, 5);
                crowd.members.push_back(m);
            }
        }
    }
    crowd.cardSize = {kCardWidth, kCardHeight};
    crowd.Changed();
}

// A four-cornered face (a, b the ends of its lower edge; c, d of its upper edge, c above b).
// One winding only: an open surface is drawn from both sides anyway, and a second pair of
// triangles would shade every pixel of the stands twice.
void Face(Mesh& m, const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    const uint32_t base = uint32_t(m.positions.size());
    for (const Corner* k : {&a, &b, &c, &d}) {
        m.positions.push_back(k->p);
        m.uvs.push_back(k->uv);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

SceneObject* Drawn(World& w, const char* name, std::shared_ptr<Mesh> mesh, const char* shader, const char* texture,
                   Vec4 colour = {1, 1, 1, 1}) {
    SceneObject* o = w.CreateObject(name);
    auto* r = o->AddComponent<MeshRenderer>();
    mesh->name = name;
    r->mesh = std::move(mesh);
    auto m = std::make_shared<Material>(shader, name);
    if (texture) m->SetMainTexture(Texture::Load(texture));
    m->SetColor(colour);
    r->sharedMaterials = {m};
    r->castShadows = false;
    return o;
}

// One stand: its lower edge from `l0` to `r0`, its upper edge from `l1` to `r1`; `uAlong` is the
// direction the seats and the lettering run in, the viewer's right as seen from the pitch.
void Stand(Mesh& seats, Mesh& walls, Mesh& fascia, std::vector<Seating>& seating, Vec3 l0, Vec3 r0, Vec3 l1, Vec3 r1,
           Vec3 uAlong) {
    seating.push_back({l0, r0, l1, r1});
    const float slope = std::hypot(kRise, kDepth) / kCrowdRepeatV;
    auto u = [&](Vec3 p) { return glm::dot(p, uAlong) / kCrowdRepeatU; };
    Face(seats, {l0, {u(l0), 0}}, {r0, {u(r0), 0}}, {r1, {u(r1), slope}}, {l1, {u(l1), slope}});
    const Vec3 down{0, -kWallHeight, 0}, up{0, kFasciaHeight, 0};
    Face(walls, {l0 + down, {0, 0}}, {r0 + down, {1, 0}}, {r0, {1, 1}}, {l0, {0, 1}});
    Face(fascia, {l1, {0, 0}}, {r1, {1, 0}}, {r1 + up, {1, 1}}, {l1 + up, {0, 1}});
}

void Boards(Mesh& m, Vec3 from, Vec3 to, Vec3 uAlong) {
    auto u = [&](Vec3 p) { return glm::dot(p, uAlong) / kBoardRepeat; };
    const Vec3 up{0, kBoardHeight, 0};
    Face(m, {from, {u(from), 0}}, {to, {u(to), 0}}, {to + up, {u(to), 1}}, {from + up, {u(from), 1}});
}

} // namespace

void AddStadium(World& w) {
    auto seats = std::make_shared<Mesh>(), walls = std::make_shared<Mesh>(), fascia = std::make_shared<Mesh>();
    std::vector<Seating> seating;
    const float y0 = kWallHeight, y1 = kWallHeight + kRise;
    const float fx = kFrontSideX, tx = kFrontSideX + kDepth;
    const float bz0 = kFrontBackZ, bz1 = kFrontBackZ + kDepth, fz0 = kFrontFarZ, fz1 = kFrontFarZ - kDepth;
    // Behind the goal (seen looking +z: the viewer's right is +x).
    Stand(*seats, *walls, *fascia, seating, {fx, y0, bz0}, {-fx, y0, bz0}, {tx, y1, bz1}, {-tx, y1, bz1}, {1, 0, 0});
    // Behind the kicker (seen looking -z: right is -x).
    Stand(*seats, *walls, *fascia, seating, {-fx, y0, fz0}, {fx, y0, fz0}, {-tx, y1, fz1}, {tx, y1, fz1}, {-1, 0, 0});
    // Along the left touchline (x < 0, seen looking -x: right is +z) and the right one.
    Stand(*seats, *walls, *fascia, seating, {-fx, y0, bz0}, {-fx, y0, fz0}, {-tx, y1, bz1}, {-tx, y1, fz1}, {0, 0, 1});
    Stand(*seats, *walls, *fascia, seating, {fx, y0, fz0}, {fx, y0, bz0}, {tx, y1, fz1}, {tx, y1, bz1}, {0, 0, -1});
    SceneObject* stands = Drawn(w, "Stands", seats, "Unlit/Texture", "Textures/seats");
    // The people on them: one instanced draw of cards that move, and cheer a goal.
    SceneObject* crowdObj = w.CreateObject("Crowd");
    auto* crowd = crowdObj->AddComponent<CrowdRenderer>();
    auto look = std::make_shared<Material>("Unlit/Texture", "Crowd");
    look->SetColor(kCrowdLight);
    look->SetMainTexture(Texture::Load("Textures/spectators"));
    crowd->sharedMaterials = {look};
    crowd->castShadows = false;
    crowd->centre = {0, 0, (kFrontBackZ + kFrontFarZ) / 2};
    FillCrowd(*crowd, seating);
    crowdObj->AddComponent<CrowdCheer>()->crowd = crowd;
    Drawn(w, "StandWalls", walls, "Diffuse", nullptr, kWallColour);
    Drawn(w, "StandRoofEdge", fascia, "Diffuse", nullptr, kFasciaColour);

    auto boards = std::make_shared<Mesh>();
    const float bx = kBoardSideX;
    Boards(*boards, {bx, 0, kBoardBackZ}, {-bx, 0, kBoardBackZ}, {1, 0, 0});
    Boards(*boards, {-bx, 0, kBoardFarZ}, {bx, 0, kBoardFarZ}, {-1, 0, 0});
    Boards(*boards, {-bx, 0, kBoardBackZ}, {-bx, 0, kBoardFarZ}, {0, 0, 1});
    Boards(*boards, {bx, 0, kBoardFarZ}, {bx, 0, kBoardBackZ}, {0, 0, -1});
    SceneObject* adBoards = Drawn(w, "AdBoards", boards, "Unlit/Texture", "Textures/boards");
    // The stands' seats and the boards never move: drawn as one mesh over the stadium's atlas.
    MergeStatic(w, "StadiumMerged", {stands->GetComponent<MeshRenderer>(), adBoards->GetComponent<MeshRenderer>()},
                "Textures/stadium_atlas");
}
