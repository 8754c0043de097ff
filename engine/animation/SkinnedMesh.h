#pragma once
// Skinning on the CPU: a mesh whose every vertex follows up to four bones of a
// figure by weight, so a body bends smoothly at its joints instead of being
// rigid parts on the bones.  The rest shape is given in this object's space as
// the bones stand when bound; after the animation of each frame the component
// moves the positions and normals of the mesh it draws (the MeshRenderer on
// the same object) to where the bones now carry them.  The mesh changes (its
// `version` grows, so the back end uploads it again) only once a bone moved by
// more than `tolerance`, so a slow sway is not uploaded every frame.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng { class Mesh; class SceneObject; class Transform; }

namespace eng::anim {

/// The bones a vertex follows (indices into the bound bone list) and how much; the
/// weights of a vertex add up to 1 (Bind normalises them), unused slots weigh 0.
struct VertexWeights {
    std::array<uint16_t, 4> bone{0, 0, 0, 0};
    std::array<float, 4> weight{1, 0, 0, 0};
};

class SkinnedMesh : public Component {
public:
    /// Binds `rest` (positions and normals in this object's space, one weight entry per
    /// position) to the bones named `bones`, found under `root`; the bones' current
    /// places are the rest pose.  Adds or reuses the object's MeshRenderer, which then
    /// draws the deformed copy.  False, with the reason in `error`, when a bone is
    /// missing, a weight names a bone out of range or the counts differ.
    bool Bind(Transform& root, std::shared_ptr<const Mesh> rest, const std::vector<std::string>& bones,
              std::vector<VertexWeights> weights, std::string* error = nullptr);

    /// m a point near a bone may lag behind it before the drawn shape follows.
    float tolerance = 0.002f;

    /// Deforms the drawn mesh to the bones' places now (when they moved by more than
    /// `tolerance` since the last change).  True when the shape changed.
    /// Runs by itself after each frame's animation while the object is active, where frames
    /// are drawn; headless (nothing shown) only when called.
    bool Deform();

    /// The deformed mesh (null before a successful Bind).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    size_t boneCount() const { return bones_.size(); }

    void OnAfterFrame() override;

private:
    struct BoundBone {
        Ref<SceneObject> object;
        Mat4 inverseRest{1}; ///< this object's space to the bone's space, in the rest pose
    };
    std::shared_ptr<const Mesh> rest_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<VertexWeights> weights_;
    std::vector<BoundBone> bones_;
    std::vector<Mat4> skin_, last_; // per bone: rest space to posed space, this and the last deform
    bool deformed_ = false;
};

} // namespace eng::anim
