#pragma once
// Renderers draw their object.  `enabled` (the component's flag) shows or hides
// it; materials are shared data.  `sharedMaterials` are the materials as the
// scene set them; `material(i)` gives the renderer its own copy on first use,
// so changing it affects this renderer only.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinPose.h"
#include <memory>
#include <vector>

namespace eng {

class Renderer : public Component {
public:
    /// Materials per sub-mesh; the mesh's triangles use material 0 when there is one sub-mesh.
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    const std::shared_ptr<Material>& sharedMaterial() const;
    /// Replaces material 0 with a shared one.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy of material `i` (made on first call; replaces the shared one).
    std::shared_ptr<Material> material(size_t i = 0);

    bool castShadows = true;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<bool> ownCopy_; // material(i) already made this renderer's own copy
};

/// Draws a mesh at its object's transform.
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    /// With a skinned mesh (Mesh::skinned): its bones now.  Null: drawn as it stands.
    std::shared_ptr<const SkinPose> skin;
    /// A rigid part of a skinned figure (a boot, a glove, the head on their bones): drawn
    /// opaque in the skinned bodies' draw, as a body of one bone, instead of on its own.
    bool withSkins = false;
    /// The pose the mesh is drawn in, or null when it is drawn as it stands.
    const SkinPose* pose() const { return skin && mesh && mesh->skinned() && skin->bones.size() <= SkinPose::kMaxBones ? skin.get() : nullptr; }
};

} // namespace eng
