#pragma once
// Skinning on the CPU: a mesh whose every vertex follows up to four bones of a
// figure by weight, so a body bends smoothly at its joints instead of being
// rigid parts on the bones.  The rest shape is given in this object's space as
// the bones stand when bound; after the animation of each frame the component
// moves the positions and normals of the mesh it draws (the MeshRenderer on
// the same object) to where the bones now carry them.  The mesh changes (its
// `version` grows, so the back end uploads it again) only once a bone moved by
// more than `tolerance`, so a slow sway is not uploaded every frame.
//
// A body may come in coarser levels, each its own rest shape and weights over the
// same bones, for when it covers few pixels.  The component itself picks the level
// the cameras need (the finest any of them does, by the rule the back end uses
// for a mesh's `coarser` versions), hands that level to the renderer and deforms
// only that one: a level left undrawn costs nothing.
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

/// One level of detail of a skinned body: its rest shape, one weight entry per position,
/// and from what size down it is drawn (in place of the finer level before it) — while a
/// unit of the mesh's space covers fewer than `below` pixels on screen.  The first
/// (finest) level's `below` is not used.
struct SkinLevel {
    std::shared_ptr<const Mesh> rest;
    std::vector<VertexWeights> weights;
    float below = 0;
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
    /// The same with coarser levels after the first, each smaller `below` than the one
    /// before it (a level out of that order is refused, as is one with bad weights).
    bool Bind(Transform& root, std::vector<SkinLevel> levels, const std::vector<std::string>& bones,
              std::string* error = nullptr);

    /// m a point near a bone may lag behind it before the drawn shape follows.
    float tolerance = 0.002f;

    /// Deforms the drawn level's mesh to the bones' places now (when they moved by more
    /// than `tolerance` since that level last changed).  True when the shape changed.
    /// Runs by itself after each frame's animation while the object is active, where frames
    /// are drawn (first picking the level the cameras need); headless (nothing shown) only
    /// when called, on the finest level unless UseLevel chose another.
    bool Deform();

    /// Draws level `level` (clamped to the levels there are) from now on; Deform then
    /// brings it to the bones.  Of the levels not drawn, only the one drawn last keeps its
    /// drawn copy.
    void UseLevel(size_t level);
    /// The level the cameras now showing the scene need: the finest that any of them
    /// draws this object at (0 when none shows it, or it is at or behind a camera).
    size_t LevelForCameras() const;

    /// The finest level's deformed mesh (null before a successful Bind).
    const std::shared_ptr<Mesh>& mesh() const { return levels_.empty() ? none_ : levels_.front().mesh; }
    /// The deformed mesh of a level (the finest is 0): null beyond the last, and for a
    /// level without its drawn copy (made when it is drawn).
    const std::shared_ptr<Mesh>& levelMesh(size_t level) const {
        return level < levels_.size() ? levels_[level].mesh : none_;
    }
    size_t levelCount() const { return levels_.size(); }
    size_t drawnLevel() const { return drawn_; }
    size_t boneCount() const { return bones_.size(); }

    void OnAfterFrame() override;

private:
    struct BoundBone {
        Ref<SceneObject> object;
        Mat4 inverseRest{1}; ///< this object's space to the bone's space, in the rest pose
    };
    // Vertices in a row that follow the same bones alike (a ring round a limb): one entry.
    struct Run {
        VertexWeights weights;
        uint32_t count = 0;
    };
    struct Level {
        // Until the level is first drawn its rest shape is kept as given; then the drawn
        // copy holds the triangles and uvs, and only the rest points and normals stay.
        std::shared_ptr<const Mesh> rest;
        std::vector<Vec3> restPositions, restNormals;
        std::shared_ptr<Mesh> mesh; ///< what the renderer draws while this level is used
        std::vector<Run> runs;
        float below = 0;
        std::vector<Mat4> last; ///< per bone: the skin this level was last deformed with
        bool deformed = false;
    };
    void MakeDrawn(Level& level);
    void Release(Level& level);
    static inline const std::shared_ptr<Mesh> none_{};
    std::vector<Level> levels_;
    std::vector<BoundBone> bones_;
    std::vector<Mat4> skin_; // per bone: rest space to posed space, now
    size_t drawn_ = 0;
};

} // namespace eng::anim
