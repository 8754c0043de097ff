#include "engine/animation/SkinnedMesh.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace eng::anim {

namespace {

SceneObject* FindUnder(Transform& root, const std::string& name) {
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->object().name() == name) return &t->object();
        for (auto* c : t->children()) stack.push_back(c);
    }
    return nullptr;
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace

bool SkinnedMesh::Bind(Transform& root, std::shared_ptr<const Mesh> rest, const std::vector<std::string>& bones,
                       std::vector<VertexWeights> weights, std::string* error) {
    if (!rest) return Fail(error, "no rest shape");
    if (weights.size() != rest->positions.size())
        return Fail(error, fmt::format("{} weights for {} vertices", weights.size(), rest->positions.size()));
    if (!rest->normals.empty() && rest->normals.size() != rest->positions.size())
        return Fail(error, "normals and positions differ in count");
    std::vector<BoundBone> bound;
    const Mat4 toWorld = transform().localToWorld();
    for (const std::string& name : bones) {
        SceneObject* b = FindUnder(root, name);
        if (!b) return Fail(error, fmt::format("no bone \"{}\"", name));
        // Rest space (this object's) to the bone's own space.
        bound.push_back({Ref<SceneObject>(b), glm::inverse(b->transform().localToWorld()) * toWorld});
    }
    for (VertexWeights& w : weights) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            if (w.weight[k] <= 0) {
                w.weight[k] = 0;
                w.bone[k] = 0;
                continue;
            }
            if (w.bone[k] >= bound.size()) return Fail(error, fmt::format("weight on bone {} of {}", w.bone[k], bound.size()));
            sum += w.weight[k];
        }
        if (sum <= 0) return Fail(error, "a vertex follows no bone");
        for (float& x : w.weight) x /= sum;
    }
    rest_ = std::move(rest);
    weights_ = std::move(weights);
    bones_ = std::move(bound);
    mesh_ = std::make_shared<Mesh>(*rest_);
    mesh_->coarser.reset(); // a coarser rest shape would not follow the bones
    if (mesh_->normals.empty()) mesh_->normals.assign(mesh_->positions.size(), Vec3(0, 1, 0));
    skin_.assign(bones_.size(), Mat4(1));
    last_.assign(bones_.size(), Mat4(0));
    deformed_ = false;
    auto* r = object().GetComponent<MeshRenderer>();
    if (!r) r = object().AddComponent<MeshRenderer>();
    r->mesh = mesh_;
    Deform();
    return true;
}

bool SkinnedMesh::Deform() {
    if (!mesh_) return false;
    const Mat4 fromWorld = transform().worldToLocal();
    // How far the bones moved since the shape last changed: the largest shift of a point
    // within a metre of its bone.
    float moved = 0;
    for (size_t b = 0; b < bones_.size(); ++b) {
        SceneObject* o = bones_[b].object.get();
        if (!o) return false; // the figure is being taken apart: keep the last shape
        skin_[b] = fromWorld * o->transform().localToWorld() * bones_[b].inverseRest;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) moved = std::max(moved, std::fabs(skin_[b][c][r] - last_[b][c][r]));
    }
    if (deformed_ && moved <= tolerance) return false;
    last_ = skin_;
    deformed_ = true;
    const std::vector<Vec3>& rp = rest_->positions;
    const bool restNormals = rest_->normals.size() == rp.size();
    // Neighbouring vertices mostly follow the same bones by the same weights (a ring round a
    // limb): their blended matrix is made once.
    Mat4 m(1);
    const VertexWeights* made = nullptr;
    for (size_t i = 0; i < rp.size(); ++i) {
        const VertexWeights& w = weights_[i];
        if (!made || w.bone != made->bone || w.weight != made->weight) {
            m = skin_[w.bone[0]] * w.weight[0];
            for (int k = 1; k < 4; ++k)
                if (w.weight[k] > 0) m += skin_[w.bone[k]] * w.weight[k];
            made = &w;
        }
        mesh_->positions[i] = Vec3(m * Vec4(rp[i], 1));
        if (restNormals) {
            // Bones carry no shear or uneven scale here: the blended matrix turns normals too.
            const Vec3 n = glm::mat3(m) * rest_->normals[i];
            const float len = glm::length(n);
            mesh_->normals[i] = len > 1e-8f ? n / len : rest_->normals[i];
        }
    }
    mesh_->Changed();
    return true;
}

// Where nothing is drawn (headless: tests, the simulator) the body is not seen, and its
// shape is worked out only when asked for (Deform).
void SkinnedMesh::OnAfterFrame() {
    if (World::current().platform().headless) return;
    Deform();
}

} // namespace eng::anim
