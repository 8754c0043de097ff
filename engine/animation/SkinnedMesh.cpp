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
        out.boxLo.assign(bound.size(), Vec3(1e30f));
        out.boxHi.assign(bound.size(), Vec3(-1e30f));
        for (size_t v = 0; v < in.weights.size(); ++v) {
            const VertexWeights& w = in.weights[v];
            for (size_t k = 0; k < 4; ++k) {
                if (w.weight[k] <= 0) continue;
                out.boxLo[w.bone[k]] = glm::min(out.boxLo[w.bone[k]], in.rest->positions[v]);
                out.boxHi[w.bone[k]] = glm::max(out.boxHi[w.bone[k]], in.rest->positions[v]);
            }
        }
        out.given = std::move(in.rest);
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
    gpu_ = bones_.size() <= SkinPose::kMaxBones && bones_.size() <= 256;
    pose_ = std::make_shared<SkinPose>();
    pose_->bones.assign(bones_.size(), Mat4(0));
    posedLevel_ = SIZE_MAX;
    if (!object().GetComponent<MeshRenderer>()) object().AddComponent<MeshRenderer>();
    ShowLevel();
    Pose();
    return true;
}

void SkinnedMesh::MakeRest(Level& level) {
    if (level.rest || !level.given) return;
    auto rest = std::make_shared<Mesh>(*level.given);
    level.given.reset();
    rest->coarser.reset(); // a coarser rest shape would not follow the bones: this component picks the level
    if (rest->normals.empty()) rest->normals.assign(rest->positions.size(), Vec3(0, 1, 0));
    rest->skinBones.clear();
    rest->skinWeights.clear();
    for (const Run& run : level.runs) {
        std::array<uint8_t, 4> bones;
        for (size_t k = 0; k < 4; ++k) bones[k] = uint8_t(run.weights.bone[k]);
        const Vec4 weights(run.weights.weight[0], run.weights.weight[1], run.weights.weight[2], run.weights.weight[3]);
        rest->skinBones.insert(rest->skinBones.end(), run.count, bones);
        rest->skinWeights.insert(rest->skinWeights.end(), run.count, weights);
    }
    level.rest = std::move(rest);
}

void SkinnedMesh::ShowLevel() {
    auto* r = object().GetComponent<MeshRenderer>();
    if (!r || levels_.empty()) return;
    Level& lv = levels_[drawn_];
    MakeRest(lv);
    if (gpu_) {
        r->mesh = lv.rest;
        r->skin = pose_;
    } else {
        // Too many bones for the back end to bend: the deformed copy is drawn, kept to the bones every frame.
        MakeDrawn(lv);
        r->mesh = lv.mesh;
        r->skin.reset();
    }
}

void SkinnedMesh::MakeDrawn(Level& level) {
    MakeRest(level);
    if (level.mesh || !level.rest) return;
    level.mesh = std::make_shared<Mesh>(*level.rest);
    level.mesh->skinBones.clear(); // the copy stands as deformed: nothing bends it again
    level.mesh->skinWeights.clear();
    level.deformed = false;
}

void SkinnedMesh::Release(Level& level) {
    level.mesh.reset();
    level.deformed = false;
}

void SkinnedMesh::UseLevel(size_t level) {
    if (levels_.empty()) return;
    level = std::min(level, levels_.size() - 1);
    if (level == drawn_) return;
    const size_t left = drawn_;
    drawn_ = level;
    ShowLevel();
    // The level just left keeps its deformed copy (a figure on the edge between two sizes goes
    // back and forth); the others give theirs back.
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

bool SkinnedMesh::Skins() {
    const Mat4 fromWorld = transform().worldToLocal();
    for (size_t b = 0; b < bones_.size(); ++b) {
        SceneObject* o = bones_[b].object.get();
        if (!o) return false; // the figure is being taken apart: keep the last shape
        skin_[b] = fromWorld * o->transform().localToWorld() * bones_[b].inverseRest;
    }
    return true;
}

// How far the bones moved between two sets of skins: the largest shift of a point within a
// metre of its bone.
float SkinnedMesh::Moved(const std::vector<Mat4>& a, const std::vector<Mat4>& b) {
    float moved = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) moved = std::max(moved, std::fabs(a[k][c][r] - b[k][c][r]));
    return moved;
}

bool SkinnedMesh::Pose() {
    if (levels_.empty() || !pose_ || !Skins()) return false;
    const bool moved = Moved(skin_, pose_->bones) > tolerance;
    if (!moved && posedLevel_ == drawn_) return false;
    if (moved) pose_->bones = skin_;
    // The bounds of the bent shape: each bone's box of the points it moves, where it carries
    // it (a point between two bones lies between where each would carry it).
    const Level& lv = levels_[drawn_];
    Vec3 lo(1e30f), hi(-1e30f);
    for (size_t b = 0; b < bones_.size(); ++b) {
        if (lv.boxLo[b].x > lv.boxHi[b].x) continue;
        for (int c = 0; c < 8; ++c) {
            const Vec3 p((c & 1) ? lv.boxHi[b].x : lv.boxLo[b].x, (c & 2) ? lv.boxHi[b].y : lv.boxLo[b].y,
                         (c & 4) ? lv.boxHi[b].z : lv.boxLo[b].z);
            const Vec3 q = Vec3(pose_->bones[b] * Vec4(p, 1));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    if (lo.x > hi.x) lo = hi = Vec3(0);
    pose_->boundsMin = lo;
    pose_->boundsMax = hi;
    posedLevel_ = drawn_;
    return moved;
}

bool SkinnedMesh::Deform() {
    if (levels_.empty() || !Skins()) return false;
    Level& lv = levels_[drawn_];
    MakeDrawn(lv);
    if (lv.deformed && Moved(skin_, lv.last) <= tolerance) return false;
    lv.last = skin_;
    lv.deformed = true;
    Mesh& out = *lv.mesh;
    const std::vector<Vec3>& rp = lv.rest->positions;
    const std::vector<Vec3>& rn = lv.rest->normals;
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
// cameras need is drawn in the bones' pose.
void SkinnedMesh::OnAfterFrame() {
    if (World::current().platform().headless) return;
    UseLevel(LevelForCameras());
    if (gpu_) Pose();
    else Deform();
}

} // namespace eng::anim
