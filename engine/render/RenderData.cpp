// The render data model: cameras, materials, shaders by name, textures by path,
// renderers, trails and the registry the drawing back end reads.  No drawing here.
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace eng {

// ---------------------------------------------------------------------------
// Shaders and materials
// ---------------------------------------------------------------------------

const Shader* Shader::Find(const std::string& name) {
    // Callers keep the returned pointer (Material stores it raw), so the table is static and stays
    // put for the whole run. Each row is name, transparent, lit.
    static const Shader kShaders[] = {
        {"Diffuse", false, true},
        {"Transparent/Diffuse", true, true},
        {"Unlit/Color", false, false},
        {"Unlit/Texture", false, false},
        {"Unlit/Transparent", true, false},
        {"Particles/Alpha Blended", true, false},
    };
    for (const auto& s : kShaders)
        if (s.name == name) return &s;
    Logf("Shader not found: {}", name);
    return nullptr;
}

Material::Material(const std::string& shaderName, std::string n) : name(std::move(n)) {
    shader_ = Shader::Find(shaderName);
    // "Diffuse" is in the table, so this second lookup succeeds, and SetShader ignores null;
    // shader() therefore never returns null.
    if (!shader_) shader_ = Shader::Find("Diffuse");
}

Vec4 Material::GetColor(const std::string& prop) const {
    // Uses find, not operator[], so that asking for an unset colour does not add it and HasColor
    // stays false. The default is opaque white, alpha 1 included.
    auto it = colors_.find(prop);
    return it == colors_.end() ? Vec4(1) : it->second;
}

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

std::string ResourceDirectory() {
    // A variable that is set but empty counts as unset, and the lookup falls through to the
    // built-in choice.
    if (const char* env = std::getenv("FREEKICK_RESOURCES"); env && *env) return env;
#ifdef FK_RESOURCE_DIR
    return FK_RESOURCE_DIR;
#else
    return "resources";
#endif
}

std::string FindResourceFile(const std::string& resourcePath, std::initializer_list<const char*> extensions) {
    // An empty path would otherwise be tried as a file named just ".png" and so on.
    if (resourcePath.empty()) return {};
    const std::filesystem::path base(ResourceDirectory());
    std::error_code ec;
    // The order of the extensions is their priority: with both a .png and a .jpg present, the one
    // listed first wins. The error_code overload makes a failed check count as "not there" instead
    // of throwing.
    for (const char* ext : extensions) {
        auto p = base / (resourcePath + ext);
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

std::shared_ptr<Texture> Texture::Load(const std::string& resourcePath) {
    // Weak pointers let a texture go once its last user drops it; an expired entry fails lock()
    // and is overwritten by the reload below. Being thread_local, the map needs no lock, but two
    // threads loading one path get separate Texture objects.
    static thread_local std::map<std::string, std::weak_ptr<Texture>> cache;
    if (auto it = cache.find(resourcePath); it != cache.end())
        if (auto t = it->second.lock()) return t;
    const std::string file = FindResourceFile(resourcePath, {".png", ".jpg", ".tga"});
    // A miss is not cached, so each further request searches the disk and logs again, and finds
    // the file if it has appeared since.
    if (file.empty()) {
        Logf("Texture not found: {}", resourcePath);
        return nullptr;
    }
    auto t = std::make_shared<Texture>(resourcePath, file);
    cache[resourcePath] = t;
    return t;
}

std::shared_ptr<Texture> Texture::Named(const std::string& resourcePath) {
    // Bypasses the cache and the file search: every call gives a new Texture, even for the same
    // path.
    return std::make_shared<Texture>(resourcePath);
}

// ---------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------

namespace {
// `c` is the centre, `u` and `v` are half edges. Both triangles wind along u x v, so the caller
// must choose u and v with u x v pointing the same way as `n`, or the face turns inside out.
void AddQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    // Taken before the insert, so the indices are right when several quads share one mesh. Corners
    // are not shared between quads, which keeps each face's normals flat.
    const uint32_t b = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), {c - u - v, c + u - v, c + u + v, c - u + v});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}
// A surface of revolution around y from a profile of (radius, y) points.
std::shared_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, int slices, const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    slices = std::max(slices, 3);
    const int rows = int(profile.size());
    for (int r = 0; r < rows; ++r) {
        // One vertex more than there are slices: the last repeats the first position with u = 1,
        // so the texture does not run backwards across the seam.
        for (int s = 0; s <= slices; ++s) {
            const float a = float(s) / float(slices) * 6.2831853f;
            const Vec3 dir(std::sin(a), 0, std::cos(a));
            const Vec3 p = dir * profile[size_t(r)].x + Vec3(0, profile[size_t(r)].y, 0);
            m->positions.push_back(p);
            // Normal from the profile's slope.
            const Vec2 prev = profile[size_t(std::max(r - 1, 0))], next = profile[size_t(std::min(r + 1, rows - 1))];
            const Vec2 t = next - prev;
            // The slope (dr, dy) turned a quarter outwards is (dy, -dr). For the lower rim of a
            // cylinder of radius 1 and height 2, t = (1, 2), so the normal is 2 outwards and 1
            // down: rims are shaded as a blend of cap and side.
            Vec3 n = dir * t.y - Vec3(0, t.x, 0);
            // The slope is zero when the neighbouring profile points coincide, as with radius 0;
            // normalising it would give NaN, so the normal points straight up or down instead.
            m->normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, profile[size_t(r)].y > 0 ? 1 : -1, 0));
            m->uvs.push_back({float(s) / float(slices), float(r) / float(std::max(rows - 1, 1))});
        }
    }
    // A row on the axis is a pole: of each quad touching it only the triangle with area is kept.
    const uint32_t w = uint32_t(slices + 1);
    for (int r = 0; r + 1 < rows; ++r) {
        // The exact comparison works because the shapes below write a literal 0 for their poles.
        const bool poleBelow = profile[size_t(r)].x == 0, poleAbove = profile[size_t(r + 1)].x == 0;
        for (int s = 0; s < slices; ++s) {
            const uint32_t a = uint32_t(r) * w + uint32_t(s), b = a + w;
            // `a` is on the lower row and `b` directly above it. A cylinder of 12 slices has three
            // bands: 12 triangles for the bottom, 24 for the side, 12 for the top.
            if (!poleBelow) m->indices.insert(m->indices.end(), {a, a + 1, b + 1});
            if (!poleAbove) m->indices.insert(m->indices.end(), {a, b + 1, b});
        }
    }
    return m;
}

// Hangs coarser versions of a round shape made with `slices` on `m`: 12 slices once its
// radius covers under 23 pixels, 8 under 10, 6 under 6 (a polygon's outline then stays
// within about 0.8 pixel of the circle's).
template <class Make>
void AddCoarser(Mesh& m, float radius, int slices, Make make) {
    // Each version hangs from the one before, forming a chain. With 16 slices and radius 0.5 the
    // chain is 12 slices below 46 pixels per unit, 8 below 20 and 6 below 12; a shape that starts
    // with 12 slices gets only the last two.
    Mesh* at = &m;
    for (auto [fewer, pixels] : {std::pair{12, 23.f}, std::pair{8, 10.f}, std::pair{6, 6.f}}) {
        // The radius test also guards the division that turns pixels per radius into pixels per
        // unit.
        if (slices <= fewer || radius <= 0) continue;
        at->coarser = make(fewer);
        at->coarserBelow = pixels / radius;
        at = at->coarser.get();
        slices = fewer;
    }
}

std::shared_ptr<Mesh> SphereShape(float radius, int slices, int stacks) {
    std::vector<Vec2> profile;
    stacks = std::max(stacks, 2);
    for (int i = 0; i <= stacks; ++i) {
        const float a = float(i) / float(stacks) * 3.14159265f;
        // The ends are set to exactly 0 because sin of a rounded pi is a tiny non-zero number,
        // which Lathe would not take for a pole.
        profile.push_back({i == 0 || i == stacks ? 0.f : radius * std::sin(a), -radius * std::cos(a)});
    }
    return Lathe(profile, slices, "Sphere");
}

// `cap` profile steps for each rounded end.
std::shared_ptr<Mesh> CapsuleShape(float radius, float height, int slices, int cap) {
    // Half the straight part between the caps: radius 0.5 and height 2 give 0.5. A height under
    // twice the radius gives 0, so the result is a full sphere, taller than asked.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Vec2> profile;
    for (int i = 0; i <= cap; ++i) {
        const float a = float(i) / float(cap) * 1.5707963f;
        profile.push_back({i == 0 ? 0.f : radius * std::sin(a), -half - radius * std::cos(a)});
    }
    // The widest ring is written by both loops, once at -half and once at +half; the band between
    // these two rows is the straight side.
    for (int i = 0; i <= cap; ++i) {
        const float a = float(i) / float(cap) * 1.5707963f;
        profile.push_back({i == cap ? 0.f : radius * std::cos(a), half + radius * std::sin(a)});
    }
    return Lathe(profile, slices, "Capsule");
}

std::shared_ptr<Mesh> CylinderShape(float radius, float height, int slices) {
    const float h = height * 0.5f;
    return Lathe({{0, -h}, {radius, -h}, {radius, h}, {0, h}}, slices, "Cylinder");
}
} // namespace

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const Vec3 h = size * 0.5f;
    // In each call u x v equals the normal given last, as AddQuad needs. Six separate quads make
    // 24 vertices.
    AddQuad(*m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {1, 0, 0});
    AddQuad(*m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
    AddQuad(*m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, 1, 0});
    AddQuad(*m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
    AddQuad(*m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
    AddQuad(*m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
    auto m = SphereShape(radius, slices, stacks);
    // The slice count is clamped as Lathe clamps it, so the chain starts from what was really
    // built. Stacks shrink in proportion, at least 2: the default 16 x 12 goes to 12 x 9, 8 x 6
    // and 6 x 4.
    AddCoarser(*m, radius, std::max(slices, 3), [&](int fewer) {
        return SphereShape(radius, fewer, std::max(2, stacks * fewer / std::max(slices, 1)));
    });
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int slices) {
    auto m = CapsuleShape(radius, height, slices, 4);
    // Cap steps fall with the slices: 12, 8 and 6 slices get 4, 3 and 2 steps.
    AddCoarser(*m, radius, std::max(slices, 3), [&](int fewer) { return CapsuleShape(radius, height, fewer, fewer / 4 + 1); });
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int slices) {
    auto m = CylinderShape(radius, height, slices);
    AddCoarser(*m, radius, std::max(slices, 3), [&](int fewer) { return CylinderShape(radius, height, fewer); });
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    AddQuad(*m, {0, 0, 0}, {width * 0.5f, 0, 0}, {0, 0, -depth * 0.5f}, {0, 1, 0});
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    // `u` runs towards -x because that makes u x v point along -z, the side to be seen.
    AddQuad(*m, {0, 0, 0}, {-width * 0.5f, 0, 0}, {0, height * 0.5f, 0}, {0, 0, -1});
    return m;
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

Vec2 Camera::pixelSize() const { return Vec2(float(Screen::width()), float(Screen::height())); }

float Camera::aspect() const {
    if (aspectOverride > 0) return aspectOverride;
    const Vec2 px = pixelSize();
    // A screen with no height gives 1 rather than a division by zero.
    return px.y > 0 ? px.x / px.y : 1.0f;
}

// The inverse of WorldToScreenPoint; a change to the mapping in one must be made in the other. On
// an 800 x 600 screen the point (800, 300) becomes nx = 1, ny = 0, the middle of the right edge.
Ray Camera::ScreenPointToRay(const Vec3& screenPoint) const {
    const Vec2 px = pixelSize();
    // Normalised device coordinates in [-1, 1], y up.
    const float nx = px.x > 0 ? screenPoint.x / px.x * 2 - 1 : 0;
    const float ny = px.y > 0 ? screenPoint.y / px.y * 2 - 1 : 0;
    const Transform& t = transform();
    Ray ray;
    if (orthographic) {
        const float hh = orthographicSize, hw = orthographicSize * aspect();
        ray.origin = t.position() + t.right() * (nx * hw) + t.up() * (ny * hh) + t.forward() * nearClipPlane;
        ray.direction = glm::normalize(t.forward());
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // tanHalf is half the view's height at distance 1, about 0.577 for 60 degrees. The ray is
        // normalised afterwards, so away from the centre a distance along it is longer than the
        // depth in front of the camera.
        const Vec3 local(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);
        ray.origin = t.position();
        ray.direction = glm::normalize(t.TransformDirection(local));
    }
    return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec2 px = pixelSize();
    // Only position and rotation are undone, not scale, so local.z stays in world units.
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * aspect());
        ny = local.y / orthographicSize;
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // Keeps a point in the camera's own plane from dividing by zero. Points behind keep their
        // negative z and come out mirrored through the screen's centre, so callers must check the
        // returned z before using x and y.
        const float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
        nx = local.x / (z * tanHalf * aspect());
        ny = local.y / (z * tanHalf);
    }
    return Vec3((nx + 1) * 0.5f * px.x, (ny + 1) * 0.5f * px.y, local.z);
}

Mat4 Camera::viewMatrix() const {
    // The game's camera looks along its +z with +x to the right (a left-handed frame);
    // OpenGL's view looks along -z, so z flips.  The flip mirrors the handedness: a
    // back end drawing with this matrix must treat clockwise triangles as front faces.
    const Transform& t = transform();
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    const Mat4 flip = glm::scale(Mat4(1), Vec3(1, 1, -1));
    // The flip is applied last, in the camera's space: a point 10 in front goes from z = 10 to z =
    // -10. On the other side of the product it would mirror the world instead.
    return flip * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float hh = orthographicSize, hw = orthographicSize * aspect();
        return glm::ortho(-hw, hw, -hh, hh, nearClipPlane, farClipPlane);
    }
    // The near plane must be above 0 here: at 0 every point would get the same depth.
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

void Camera::OnEnable() { RenderRegistry::Of(world()).Add(this); }
void Camera::OnDisable() { RenderRegistry::Of(world()).Remove(this); }

// ---------------------------------------------------------------------------
// Renderers and trails
// ---------------------------------------------------------------------------

const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
    // Gives the empty case something lasting to refer to, since the method returns a reference.
    static const std::shared_ptr<Material> none;
    return sharedMaterials.empty() ? none : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials.front() = std::move(m);
    // The new material may be shared with others, so the next material(0) must clone it again
    // instead of handing it out for editing.
    if (!ownCopy_.empty()) ownCopy_[0] = false;
}

std::shared_ptr<Material> Renderer::material(size_t i) {
    if (i >= sharedMaterials.size()) sharedMaterials.resize(i + 1);
    // The flags are sized only here, so they can lag behind the material list; slots added now
    // count as shared.
    if (i >= ownCopy_.size()) ownCopy_.resize(sharedMaterials.size(), false);
    auto& slot = sharedMaterials[i];
    // An empty slot gets a fresh material that nobody else holds, so no clone is needed. A filled
    // one is cloned on the first request only; later calls return the same copy.
    if (!slot) slot = std::make_shared<Material>();
    else if (!ownCopy_[i]) slot = slot->Clone();
    ownCopy_[i] = true;
    return slot;
}

void Renderer::OnEnable() { RenderRegistry::Of(world()).Add(this); }
void Renderer::OnDisable() { RenderRegistry::Of(world()).Remove(this); }

void TrailRenderer::SetTime(float seconds) {
    time = std::max(seconds, 0.0f);
    if (time <= 0) points_.clear();
}

void TrailRenderer::OnEnable() { RenderRegistry::Of(world()).Add(this); }
void TrailRenderer::OnDisable() {
    RenderRegistry::Of(world()).Remove(this);
    // Without this a trail enabled again elsewhere would be joined to its old place.
    points_.clear();
}

void TrailRenderer::OnAfterFrame() {
    const double now = Time::time();
    while (!points_.empty() && (time <= 0 || now - points_.front().born > time)) points_.pop_front();
    // Comes after the clean-up loop, so that a time of 0 still empties the trail. The loop can
    // stop at the first young point because points are added at the back in time order.
    if (time <= 0) return;
    const Vec3 p = transform().position();
    // Distance is measured from the last stored point, not the last frame: with a minimum of 0.1
    // and steps of 0.04, a point is added on the third step.
    if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance)
        points_.push_back({p, now});
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

RenderRegistry& RenderRegistry::Of(World& world) {
    // The registry is made on first request and handed to the world, which owns it.
    if (auto* r = world.service<RenderRegistry>()) return *r;
    return *world.SetService(std::make_unique<RenderRegistry>());
}

RenderRegistry& RenderRegistry::Current() { return Of(World::current()); }

namespace {
template <class T>
void AddRef(std::vector<Ref<T>>& v, T* p) {
    // Empty references are dropped on each add and remove, so the lists do not fill with them.
    // Adding an object already listed changes nothing.
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
    for (auto& r : v) if (r.get() == p) return;
    v.emplace_back(p);
}
template <class T>
void RemoveRef(std::vector<Ref<T>>& v, T* p) {
    std::erase_if(v, [p](const Ref<T>& r) { return !r || r.get() == p; });
}
} // namespace

void RenderRegistry::Add(Camera* c) { AddRef(cameras_, c); }
void RenderRegistry::Remove(Camera* c) { RemoveRef(cameras_, c); }
void RenderRegistry::Add(Renderer* r) { AddRef(renderers_, r); }
void RenderRegistry::Remove(Renderer* r) { RemoveRef(renderers_, r); }
void RenderRegistry::Add(TrailRenderer* t) { AddRef(trails_, t); }
void RenderRegistry::Remove(TrailRenderer* t) { RemoveRef(trails_, t); }

std::vector<Camera*> RenderRegistry::CamerasByDepth() const {
    std::vector<Camera*> out;
    for (auto& r : cameras_) if (auto* c = r.get()) out.push_back(c);
    // A stable sort, so cameras of equal depth keep the order in which they were registered.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

} // namespace eng
