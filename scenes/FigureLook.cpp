#include "scenes/FigureLook.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "match/BlobShadow.h"
#include "match/GoalKeeper.h"
#include "scenes/BodyMesh.h"
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <map>
#include <vector>

using namespace eng;

namespace {

// ---- scene values ----
// Without the editor's outfit (a match started on its own): yellow, apart from the red keeper.
const Vec4 kShirtColour{0.96f, 0.84f, 0.14f, 1};
const Vec4 kShortsColour{0.08f, 0.09f, 0.12f, 1};
const Vec4 kSocksColour{0.92f, 0.92f, 0.92f, 1};
const Vec4 kBootsColour{0.08f, 0.08f, 0.08f, 1};
const Vec4 kSoleColour{0.12f, 0.12f, 0.13f, 1}; // the boots' soles and studs
constexpr float kBootSole = -0.03f; // m below a boot's middle: its flat underside
const Vec4 kEyeColour{0.06f, 0.05f, 0.05f, 1};
const Vec4 kMouthColour{0.45f, 0.18f, 0.16f, 1};
const Vec4 kKeeperGloves{0.95f, 0.95f, 0.3f, 1};
const Vec4 kKeeperShorts{0.1f, 0.1f, 0.1f, 1};
constexpr int kKeeperNumber = 1;
constexpr float kNumberSize = 0.2f;
constexpr float kBlobAlpha = 0.45f;
constexpr float kKeeperBlob = 1.1f; // m across
constexpr float kNumberLift = 0.012f; // in front of the shirt
// -----------------------------------------------------------------------------

SceneObject* Part(World& w, SceneObject* bone, const std::string& name, std::shared_ptr<Mesh> mesh,
                  const std::shared_ptr<Material>& mat, Vec3 at, Vec3 euler = {0, 0, 0}, Vec3 scale = {1, 1, 1}) {
    if (!bone || !mat) return nullptr;
    SceneObject* o = w.CreateObject(name, bone);
    o->transform().SetLocalPosition(at);
    if (euler != Vec3(0)) o->transform().SetLocalEulerAngles(euler);
    if (scale != Vec3(1)) o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(mat);
    return o;
}

// A face mark's mesh that is left out (an empty coarser version) once its widest side,
// `size` m, covers under a pixel.
std::shared_ptr<Mesh> Mark(std::shared_ptr<Mesh> m, float size) {
    Mesh* last = m.get();
    while (last->coarser) last = last->coarser.get();
    last->coarser = std::make_shared<Mesh>();
    last->coarserBelow = 1.0f / size;
    return m;
}

// A small round mark (eyes, nose; scaled to its radius): an octahedron once its radius
// covers under 2 pixels (within 0.6 pixel of the round one), nothing under half a pixel.
std::shared_ptr<Mesh> Dot() {
    auto m = Mesh::Sphere(1, 6, 4);
    m->coarser = Mesh::Sphere(1, 4, 2);
    m->coarserBelow = 2;
    return Mark(std::move(m), 2);
}

// A unit sphere reshaped point by point (`shape` moves a point of the unit sphere and
// gives its normal), with a coarser version from fewer slices.
template <class Shape>
std::shared_ptr<Mesh> Shaped(Shape shape, int slices, int stacks, int coarseSlices, int coarseStacks, float coarseBelow) {
    auto make = [&](int sl, int st) {
        auto m = Mesh::Sphere(1, sl, st);
        m->coarser.reset();
        for (size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 n;
            m->positions[i] = shape(m->positions[i], n);
            if (i < m->normals.size()) m->normals[i] = glm::normalize(n);
        }
        return m;
    };
    auto m = make(slices, stacks);
    m->coarser = make(coarseSlices, coarseStacks);
    m->coarserBelow = coarseBelow;
    return m;
}

// Appends `part` to `into`, moved by `at` (a rotation and a shift).
void Append(Mesh& into, const Mesh& part, const Mat4& at) {
    const uint32_t base = uint32_t(into.positions.size());
    const glm::mat3 turn(at);
    for (const Vec3& p : part.positions) into.positions.push_back(Vec3(at * Vec4(p, 1)));
    for (const Vec3& n : part.normals) into.normals.push_back(glm::normalize(turn * n));
    into.uvs.insert(into.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (uint32_t k : part.indices) into.indices.push_back(base + k);
}

// An ellipsoid of radii `r` (a unit sphere stretched), its normals bent to match.
std::shared_ptr<Mesh> Ellipsoid(Vec3 r, int slices, int stacks) {
    auto m = Mesh::Sphere(1, slices, stacks);
    m->coarser.reset();
    for (size_t i = 0; i < m->positions.size(); ++i) {
        if (i < m->normals.size()) m->normals[i] = glm::normalize(m->positions[i] / r);
        m->positions[i] *= r;
    }
    return m;
}

// A bare hand hanging from the wrist (the hand bone's -y), palm turned in towards the
// thigh (its thin side across x), fingers together, the thumb along the front (-z) and
// a little away from the palm: one mesh, a mitten with a thumb from the pitch.
std::shared_ptr<Mesh> Hand(float size, int slices, int stacks) {
    auto m = std::make_shared<Mesh>();
    m->name = "Hand";
    const float k = size;
    Append(*m, *Ellipsoid(Vec3(0.017f, 0.052f, 0.037f) * k, slices, stacks),
           glm::translate(Mat4(1), Vec3(0, -0.05f, 0) * k));
    const Mat4 thumb = glm::translate(Mat4(1), Vec3(0, -0.035f, -0.033f) * k) *
                       glm::mat4_cast(glm::angleAxis(glm::radians(-28.0f), Vec3(1, 0, 0)));
    Append(*m, *Ellipsoid(Vec3(0.011f, 0.028f, 0.012f) * k, std::max(4, slices - 2), std::max(3, stacks - 2)), thumb);
    return m;
}

std::shared_ptr<Mesh> HandMesh(float size) {
    auto m = Hand(size, 8, 6);
    m->coarser = Hand(size, 5, 4);
    m->coarserBelow = 120; // pixels a metre covers: a hand then spans under 12 pixels
    return m;
}

// A football boot round the foot, centred on its middle, toe forward (-z): a rounded
// heel, the upper lower and narrower towards the toe, a flat sole.
std::shared_ptr<Mesh> Boot() {
    const Vec3 r{0.048f, 0.042f, 0.135f};
    constexpr float kSole = kBootSole;
    auto shape = [r](Vec3 u, Vec3& n) {
        Vec3 p = u * r;
        const float toe = std::max(0.0f, -u.z); // 0 at the middle, 1 at the tip
        p.x *= 1 - 0.28f * toe * toe;
        if (p.y > 0) p.y *= 1 - 0.45f * toe;                        // the upper falls to the toe
        p.y += 0.012f * std::max(0.0f, u.z);                        // and rises over the heel
        n = u / r;
        if (p.y < kSole) {
            p.y = kSole;
            n = Vec3(0, -1, 0);
        }
        return p;
    };
    auto m = Shaped(shape, 12, 8, 6, 4, 120);
    m->name = "Boot";
    return m;
}

// Meshes shared by every figure.
struct Shapes {
    std::shared_ptr<Mesh> joint = Mesh::Sphere(1, 8, 6), head = Mesh::Sphere(1, 12, 8), dot = Dot();
    std::shared_ptr<Mesh> hand = HandMesh(1), glove = HandMesh(1.45f), keeperGlove = HandMesh(1.75f);
    std::shared_ptr<Mesh> sole = Mark(Ellipsoid({0.047f, 0.007f, 0.128f}, 10, 4), 0.25f);
    std::shared_ptr<Mesh> boot = Boot(), brow = Mark(Mesh::Box({0.032f, 0.008f, 0.01f}), 0.032f);
    std::shared_ptr<Mesh> mouth = Mark(Mesh::Box({0.04f, 0.009f, 0.01f}), 0.04f), number = Mesh::Quad(kNumberSize, kNumberSize);
    std::shared_ptr<Mesh> blob = Mesh::Plane(1, 1);
};
const Shapes& SharedShapes() {
    static thread_local Shapes s;
    return s;
}

// The neck and the head around the face's centre `c` (radius `r`, head bone space); the face's
// own sphere only when `drawFace` (the keeper's is its collider's).
void Head(World& w, SceneObject& figure, const FigureLook& look, const std::shared_ptr<Material>& skin, bool drawFace,
          Vec3 c, float r) {
    const Shapes& s = SharedShapes();
    SceneObject* neck = FindBone(figure, "neck");
    SceneObject* head = FindBone(figure, "head");
    Part(w, neck, "Neck", Mesh::Cylinder(0.05f, 0.14f, 8), skin, {0, 0.06f, 0});
    if (!head) return;
    if (drawFace) Part(w, head, "Face", s.head, skin, c, {}, {r, r * 1.12f, r});
    auto hair = PlainMaterial("Hair", look.hair);
    switch (look.hairStyle) {
    case HairStyle::Short:
        Part(w, head, "Hair", s.head, hair, c + Vec3(0, 0.05f, 0.025f), {}, {r * 1.06f, r * 0.75f, r * 1.02f});
        break;
    case HairStyle::Buzz:
        Part(w, head, "Hair", s.head, hair, c + Vec3(0, 0.04f, 0.02f), {}, {r * 1.02f, r * 0.8f, r * 0.98f});
        break;
    case HairStyle::Long:
        Part(w, head, "Hair", s.head, hair, c + Vec3(0, 0.045f, 0.03f), {}, {r * 1.1f, r * 0.8f, r * 1.04f});
        Part(w, head, "HairBack", s.head, hair, c + Vec3(0, -0.06f, 0.06f), {}, {r * 0.95f, r * 1.0f, r * 0.6f});
        break;
    case HairStyle::Bald: break;
    }
    // Ears, a little behind the middle of the head (seen from behind as from the front).
    for (float side : {-1.0f, 1.0f})
        Part(w, head, "Ear", s.dot, skin, c + Vec3(side * (r - 0.006f), -0.005f, 0.012f), {}, {0.014f, 0.03f, 0.022f});
    // Face marks on the front (-z): eyes, brows, nose and mouth.
    if (!look.faceMarks) return;
    auto dark = PlainMaterial("Dark", kEyeColour);
    for (float x : {-0.036f, 0.036f}) {
        Part(w, head, "Eye", s.dot, dark, c + Vec3(x, 0.015f, -(r - 0.008f)), {}, Vec3(0.013f));
        Part(w, head, "Brow", s.brow, hair, c + Vec3(x, 0.042f, -(r - 0.01f)));
    }
    Part(w, head, "Nose", s.dot, skin, c + Vec3(0, -0.01f, -r), {}, Vec3(0.02f));
    Part(w, head, "Mouth", s.mouth, PlainMaterial("Mouth", kMouthColour), c + Vec3(0, -0.05f, -(r - 0.014f)));
}

// The rigid parts on the bones (head, hair, hands, boots...) are drawn with the skinned
// body, in its one draw, rather than each on its own or moved to the world every frame.
void PartsWithSkins(SceneObject& figure) {
    for (MeshRenderer* r : figure.GetComponentsInChildren<MeshRenderer>(true))
        if (!r->skin) r->withSkins = true;
}

void Numbers(World& w, SceneObject& figure, const FigureLook& look, float depth) {
    SceneObject* chest = FindBone(figure, "chest");
    // A Quad's texture runs along -x: mirrored once more (scale -1 across) it reads the right
    // way round from in front of the figure, and turned round from behind it.
    Part(w, chest, "NumberFront", SharedShapes().number, look.numberFront, {0, 0.0f, -depth}, {}, {-1, 1, 1});
    Part(w, chest, "NumberBack", SharedShapes().number, look.numberBack, {0, 0.0f, depth}, {0, 180, 0}, {-1, 1, 1});
}

} // namespace

std::shared_ptr<Material> PlainMaterial(const std::string& name, Vec4 colour) {
    static thread_local std::map<std::string, std::weak_ptr<Material>> cache;
    const std::string key = fmt::format("{}|{}|{}|{}|{}", name, colour.x, colour.y, colour.z, colour.w);
    if (auto m = cache[key].lock()) return m;
    auto m = std::make_shared<Material>("Diffuse", name);
    m->SetColor(colour);
    cache[key] = m;
    return m;
}

std::shared_ptr<Material> NumberMaterial(int number) {
    auto m = std::make_shared<Material>("Transparent/Diffuse", fmt::format("number{}", number));
    m->SetMainTexture(Texture::Load(fmt::format("Numbers/number{}", number)));
    return m;
}

FigureLook ShopPlayerLook(int index) {
    struct Row { Vec4 skin, hair; HairStyle style; float build; Vec4 boots; };
    static const Row rows[] = {
        {{0.96f, 0.8f, 0.68f, 1}, {0.75f, 0.58f, 0.3f, 1}, HairStyle::Short, 1.0f, {0.95f, 0.95f, 0.95f, 1}},
        {{0.55f, 0.38f, 0.26f, 1}, {0.06f, 0.05f, 0.04f, 1}, HairStyle::Buzz, 1.12f, {0.95f, 0.45f, 0.1f, 1}},
        {{0.8f, 0.62f, 0.48f, 1}, {0.2f, 0.12f, 0.06f, 1}, HairStyle::Long, 0.92f, {0.1f, 0.6f, 0.95f, 1}},
        {{0.35f, 0.24f, 0.17f, 1}, {0.1f, 0.1f, 0.1f, 1}, HairStyle::Bald, 1.05f, {0.9f, 0.1f, 0.5f, 1}},
    };
    const Row& r = rows[((index % 4) + 4) % 4];
    FigureLook look;
    look.skin = r.skin;
    look.hair = r.hair;
    look.hairStyle = r.style;
    look.build = r.build;
    look.faceMarks = true;
    look.boots = PlainMaterial(fmt::format("Boots{}", index), r.boots);
    return look;
}

int ShopPlayerNumber(int index) {
    static const int numbers[] = {10, 7, 9, 11};
    return numbers[((index % 4) + 4) % 4];
}

void DressFigure(World& w, SceneObject& figure, const FigureLook& look) {
    const Shapes& s = SharedShapes();
    const float b = look.build;
    auto skin = PlainMaterial("Skin", look.skin);
    auto shirt = look.shirt ? look.shirt : PlainMaterial("Shirt", kShirtColour);
    auto shorts = look.shorts ? look.shorts : PlainMaterial("Shorts", kShortsColour);
    auto socks = look.socks ? look.socks : PlainMaterial("Socks", kSocksColour);
    auto boots = look.boots ? look.boots : PlainMaterial("Boots", kBootsColour);
    auto hands = look.gloves ? look.gloves : skin;

    // The body: one smooth skin over the bones, shirt with short sleeves, shorts, bare knees, socks.
    BodyShape shape;
    shape.build = b;
    if (look.seeThroughKit)
        for (BodyCloth c : {BodyCloth::Shirt, BodyCloth::Shorts, BodyCloth::Socks}) shape.seeThrough[size_t(c)] = true;
    const float chestDepth = DressSkinnedBody(w, figure, shape, {shirt, shorts, skin, socks});
    Numbers(w, figure, look, (chestDepth > 0 ? chestDepth : 0.13f * b) + kNumberLift);
    Head(w, figure, look, skin, true, {0, 0.03f, 0}, 0.105f);
    for (const char* side : {"l", "r"}) {
        const std::string sd = side;
        Part(w, FindBone(figure, "hand_" + sd), "Hand", look.gloves ? s.glove : s.hand, hands, {0, 0, -0.005f});
        if (SceneObject* boot = Part(w, FindBone(figure, "foot_" + sd), "Boot", s.boot, boots, {0, -0.015f, -0.06f}))
            Part(w, boot, "Sole", s.sole, PlainMaterial("Sole", kSoleColour), {0, kBootSole, 0});
    }
    PartsWithSkins(figure);
}

void NoFlatShadows(SceneObject& figure) {
    for (Renderer* r : figure.GetComponentsInChildren<Renderer>(true)) r->castShadows = false;
}

void AddBlobShadow(World& w, SceneObject& figure, float size) {
    SceneObject* hips = FindBone(figure, "hips");
    if (!hips) return;
    SceneObject* o = w.CreateObject("BlobShadow", &figure);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = SharedShapes().blob;
    auto m = std::make_shared<Material>("Transparent/Diffuse", "BlobShadow");
    m->SetMainTexture(Texture::Load("Textures/shadow"));
    m->SetColor({0, 0, 0, kBlobAlpha});
    r->SetSharedMaterial(m);
    r->castShadows = false;
    auto* b = o->AddComponent<BlobShadow>();
    b->_hips = Ref<SceneObject>(hips);
    b->size = size;
    b->alpha = kBlobAlpha;
    b->standHeight = hips->transform().position().y - figure.transform().position().y;
}

void DressKeeperLook(World& w, SceneObject& keeper, GoalKeeper& gk) {
    FigureLook look;
    look.skin = {0.86f, 0.66f, 0.5f, 1};
    look.hair = {0.18f, 0.11f, 0.05f, 1};
    look.hairStyle = HairStyle::Short;
    look.faceMarks = true;
    auto skin = PlainMaterial("KeeperSkin", look.skin);
    auto gloves = PlainMaterial("KeeperGloves", kKeeperGloves);
    auto shorts = PlainMaterial("KeeperShorts", kKeeperShorts);
    auto kit = gk._matGK;
    // The drawn colliders: the head is the face and the hands are the gloves; the torso and
    // limb colliders give way to one smooth body over the bones, in the kit with long
    // sleeves and socks, and long shorts.
    auto recolour = [&](const char* part, const std::shared_ptr<Material>& m) {
        if (SceneObject* o = FindBone(keeper, part))
            if (auto* r = o->GetComponent<MeshRenderer>()) r->SetSharedMaterial(m);
    };
    recolour("head_body", skin);
    // The hand colliders' spheres give way to gloves with a thumb, as big as a keeper's.
    for (const char* side : {"l", "r"}) {
        const std::string sd = side;
        SceneObject* hand = FindBone(keeper, "hand_" + sd);
        SceneObject* sphere = FindBone(keeper, "hand_" + sd + "_body");
        if (!hand) continue;
        if (Part(w, hand, "Glove", SharedShapes().keeperGlove, gloves, {0, 0.02f, -0.01f}) && sphere)
            if (auto* r = sphere->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    }
    BodyShape shape;
    shape.longSleeves = shape.longShorts = true;
    // The back view sees through the kit (shirt and socks).
    shape.seeThrough[size_t(BodyCloth::Shirt)] = shape.seeThrough[size_t(BodyCloth::Socks)] = true;
    const float chestDepth = DressSkinnedBody(w, keeper, shape, {kit, shorts, skin, kit});
    if (chestDepth > 0)
        for (const char* part : {"hips_body", "spine_body", "chest_body", "upperarm_l_body", "forearm_l_body",
                                 "upperarm_r_body", "forearm_r_body", "thigh_l_body", "thigh_r_body", "shin_l_body",
                                 "shin_r_body"})
            if (SceneObject* o = FindBone(keeper, part))
                if (auto* r = o->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    // The head collider's sphere is the face: hair, marks and neck around it.
    Head(w, keeper, look, skin, false, {0, 0, 0}, 0.11f);
    for (const char* side : {"l", "r"})
        Part(w, FindBone(keeper, std::string("foot_") + side), "Boot", SharedShapes().boot,
             PlainMaterial("Dark", kEyeColour), {0, -0.01f, -0.06f}); // the eyes' near-black: drawn with them
    // The number on the front, where the kicker reads it (the back view sees through the kit).
    look.numberFront = NumberMaterial(kKeeperNumber);
    Numbers(w, keeper, look, chestDepth > 0 ? chestDepth + kNumberLift : 0.185f);
    PartsWithSkins(keeper);
    NoFlatShadows(keeper);
    AddBlobShadow(w, keeper, kKeeperBlob);
}
