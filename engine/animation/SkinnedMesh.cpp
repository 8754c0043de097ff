#include "engine/animation/SkinnedMesh.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace eng::anim {

namespace {

SceneObject* FindUnder(Transform& root, const std::string& name) {
    Transform* t = root.FindBelow(name);
    return t ? &t->object() : nullptr;
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace

bool SkinnedMesh::Bind(Transform& root, std::shared_ptr<const Mesh> rest, const std::vector<std::string>& bones,
                       std::vector<VertexWeights> weights, std::string* error) {
    std::vector<SkinLevel> levels(1);
    levels[0].rest = std::move(rest);
    levels[0].weights = std::move(weights);
    return Bind(root, std::move(levels), bones, error);
}

bool SkinnedMesh::Bind(Transform& root, std::vector<SkinLevel> levels, const std::vector<std::string>& bones,
                       std::string* error) {
    if (levels.empty()) return Fail(error, "no rest shape");
    std::vector<BoundBone> bound;
    const Mat4 toWorld = transform().localToWorld();
    for (const std::string& name : bones) {
        SceneObject* b = FindUnder(root, name);
        if (!b) return Fail(error, fmt::format("no bone \"{}\"", name));
        // Rest space (this object's) to the bone's own space.
        bound.push_back({Ref<SceneObject>(b), glm::inverse(b->transform().localToWorld()) * toWorld});
    }
    std::vector<Level> made;
    for (size_t l = 0; l < levels.size(); ++l) {
        SkinLevel& in = levels[l];
        const std::string level = l ? fmt::format(" (level {})", l) : std::string();
        if (!in.rest) return Fail(error, "no rest shape" + level);
        if (in.weights.size() != in.rest->positions.size())
            return Fail(error, fmt::format("{} weights for {} vertices{}", in.weights.size(), in.rest->positions.size(), level));
        if (!in.rest->normals.empty() && in.rest->normals.size() != in.rest->positions.size())
            return Fail(error, "normals and positions differ in count" + level);
        if (l > 0 && !(in.below > 0 && (l == 1 || in.below < levels[l - 1].below)))
            return Fail(error, fmt::format("level {} is not drawn below the one before it", l));
        for (VertexWeights& w : in.weights) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                if (w.weight[k] <= 0) {
                    w.weight[k] = 0;
                    w.bone[k] = 0;
                    continue;
                }
                if (w.bone[k] >= bound.size())
                    return Fail(error, fmt::format("weight on bone {} of {}{}", w.bone[k], bound.size(), level));
                sum += w.weight[k];
            }
            if (sum <= 0) return Fail(error, "a vertex follows no bone" + level);
            for (float& x : w.weight) x /= sum;
        }
        Level out;
        out.rest = std::move(in.rest);
        for (const VertexWeights& w : in.weights) {
            if (out.runs.empty() || out.runs.back().weights.bone != w.bone || out.runs.back().weights.weight != w.weight)
                out.runs.push_back({w, 0});
            ++out.runs.back().count;
        }
        out.below = in.below;
        out.last.assign(bound.size(), Mat4(0));
        made.push_back(std::move(out));
    }
    levels_ = std::move(made);
    bones_ = std::move(bound);
    skin_.assign(bones_.size(), Mat4(1));
    drawn_ = 0;
    MakeDrawn(levels_[0]);
    auto* r = object().GetComponent<MeshRenderer>();
    if (!r) r = object().AddComponent<MeshRenderer>();
    r->mesh = levels_[0].mesh;
    Deform();
    return true;
}

void SkinnedMesh::MakeDrawn(Level& level) {
    if (level.mesh || !level.rest) return;
    level.mesh = std::make_shared<Mesh>(*level.rest);
    // A coarser rest shape would not follow the bones: this component picks the level.
    level.mesh->coarser.reset();
    if (level.mesh->normals.empty()) level.mesh->normals.assign(level.mesh->positions.size(), Vec3(0, 1, 0));
    level.restPositions = level.rest->positions;
    level.restNormals = level.rest->normals;
    level.rest.reset();
}

void SkinnedMesh::Release(Level& level) {
    if (!level.mesh) return;
    auto rest = std::make_shared<Mesh>();
    rest->name = level.mesh->name;
    rest->positions = std::move(level.restPositions);
    rest->normals = std::move(level.restNormals);
    rest->uvs = level.mesh->uvs;
    rest->indices = level.mesh->indices;
    level.rest = std::move(rest);
    level.restPositions = {};
    level.restNormals = {};
    level.mesh.reset();
    level.deformed = false;
}

void SkinnedMesh::UseLevel(size_t level) {
    if (levels_.empty()) return;
    level = std::min(level, levels_.size() - 1);
    if (level == drawn_) return;
    const size_t left = drawn_;
    drawn_ = level;
    MakeDrawn(levels_[level]);
    if (auto* r = object().GetComponent<MeshRenderer>()) r->mesh = levels_[level].mesh;
    // The level just left keeps its drawn copy (a figure on the edge between two sizes goes
    // back and forth); the others give theirs back, and the renderer its buffers.
    for (size_t l = 0; l < levels_.size(); ++l)
        if (l != level && l != left) Release(levels_[l]);
}

size_t SkinnedMesh::LevelForCameras() const {
    if (levels_.size() < 2) return 0;
    // As the back end picks a mesh's coarser versions: the pixels one unit of the mesh's
    // space covers at its origin, through each camera.
    const Mat4 model = transform().localToWorld();
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float height = float(Screen::height());
    float pixels = -1;
    for (Camera* cam : RenderRegistry::Of(world()).CamerasByDepth()) {
        if (!cam->isActiveAndEnabled()) continue;
        const Mat4 proj = cam->projectionMatrix();
        const float w = (proj * cam->viewMatrix() * model[3]).w;
        if (w <= 1e-3f) return 0;
        pixels = std::max(pixels, std::abs(proj[1][1]) * height * 0.5f * scale / w);
    }
    if (pixels < 0) return 0;
    size_t level = 0;
    while (level + 1 < levels_.size() && pixels < levels_[level + 1].below) ++level;
    return level;
}

bool SkinnedMesh::Deform() {
    if (levels_.empty()) return false;
    const Mat4 fromWorld = transform().worldToLocal();
    for (size_t b = 0; b < bones_.size(); ++b) {
        SceneObject* o = bones_[b].object.get();
        if (!o) return false; // the figure is being taken apart: keep the last shape
        skin_[b] = fromWorld * o->transform().localToWorld() * bones_[b].inverseRest;
    }
    Level& lv = levels_[drawn_];
    // How far the bones moved since this level's shape last changed: the largest shift of a
    // point within a metre of its bone.
    float moved = 0;
    for (size_t b = 0; b < bones_.size(); ++b)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) moved = std::max(moved, std::fabs(skin_[b][c][r] - lv.last[b][c][r]));
    if (lv.deformed && moved <= tolerance) return false;
    lv.last = skin_;
    lv.deformed = true;
    Mesh& out = *lv.mesh;
    const std::vector<Vec3>& rp = lv.restPositions;
    const std::vector<Vec3>& rn = lv.restNormals;
    const bool restNormals = rn.size() == rp.size();
    // Each run of vertices that follow the same bones alike (a ring round a limb) has its
    // blended matrix made once.
    size_t i = 0;
    for (const Run& run : lv.runs) {
        const VertexWeights& w = run.weights;
        Mat4 m = skin_[w.bone[0]] * w.weight[0];
        for (int k = 1; k < 4; ++k)
            if (w.weight[k] > 0) m += skin_[w.bone[k]] * w.weight[k];
        const glm::mat3 turn(m);
        for (const size_t end = i + run.count; i < end; ++i) {
            out.positions[i] = Vec3(m * Vec4(rp[i], 1));
            if (restNormals) {
                // Bones carry no shear or uneven scale here: the blended matrix turns normals too.
                const Vec3 n = turn * rn[i];
                const float len = glm::length(n);
                out.normals[i] = len > 1e-8f ? n / len : rn[i];
            }
        }
    }
    out.Changed();
    return true;
}

// Where nothing is drawn (headless: tests, the simulator) the body is not seen, and its
// shape is worked out only when asked for (Deform).  Where frames are drawn, the level the
// cameras need is drawn, and only that one follows the bones.
void SkinnedMesh::OnAfterFrame() {
    if (World::current().platform().headless) return;
    UseLevel(LevelForCameras());
    Deform();
}

} // namespace eng::anim
