#pragma once
// Skinning: a mesh whose every vertex follows up to four bones of a figure by weight, so a
// body bends smoothly at its joints instead of being rigid parts on the bones.  The rest
// shape is given in this object's space as the bones stand when bound.  The MeshRenderer
// on the same object draws that rest shape, with the bone weights on its vertices, and a
// SkinPose: after the animation of each frame this component puts there where the bones
// now carry the rest shape (once a bone moved by more than `tolerance`, so a slow sway
// does not change the frame), and the back end bends the shape as it draws it.  Nothing
// is moved or uploaded per vertex on the frame path.
//
// Where the deformed points themselves are wanted (where a foot or a glove is, in checks
// and headless runs that draw nothing), Deform works them out on the CPU, on request.
//
// A body may come in coarser levels, each its own rest shape and weights over the same
// bones, for when it covers few pixels.  The component itself picks the level the cameras
// need (the finest any of them does, by the rule the back end uses for a mesh's `coarser`
// versions) and hands that level to the renderer.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng { class Mesh; class SceneObject; class Transform; struct SkinPose; }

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

    /// Works out on the CPU the drawn level's points and normals where the bones carry them
    /// now (when they moved by more than `tolerance` since that level's copy last changed),
    /// into that level's deformed copy (made on the first call).  True when the shape
    /// changed.  Only on request: frames are drawn from the pose.
    bool Deform();

    /// Sets the pose the renderer draws with to the bones' places now, when one moved by
    /// more than `tolerance` since it was last set.  True when it changed.  Runs by itself
    /// after each frame's animation where frames are drawn (first picking the level the
    /// cameras need).
    bool Pose();

    /// Draws level `level` (clamped to the levels there are) from now on.  Of the deformed
    /// copies of levels not drawn, only the one drawn last is kept.
    void UseLevel(size_t level);
    /// The level the cameras now showing the scene need: the finest that any of them
    /// draws this object at (0 when none shows it, or it is at or behind a camera).
    size_t LevelForCameras() const;

    /// The finest level's deformed copy (null until Deform made it).
    const std::shared_ptr<Mesh>& mesh() const { return levels_.empty() ? none_ : levels_.front().mesh; }
    /// The deformed copy of a level (the finest is 0): null beyond the last, and for a
    /// level without one (made by Deform while the level is drawn).
    const std::shared_ptr<Mesh>& levelMesh(size_t level) const {
        return level < levels_.size() ? levels_[level].mesh : none_;
    }
    /// The rest shape of a level with its bone weights, as the renderer draws it (null beyond
    /// the last, and for a level neither drawn nor deformed yet).
    const std::shared_ptr<Mesh>& restMesh(size_t level) const {
        return level < levels_.size() ? levels_[level].rest : none_;
    }
    /// The pose the renderer draws with (null before a successful Bind).
    const std::shared_ptr<SkinPose>& pose() const { return pose_; }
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
        // The rest shape as given, until the level is first drawn or deformed; then the rest
        // shape with its weights (from the runs), what the renderer draws.
        std::shared_ptr<const Mesh> given;
        std::shared_ptr<Mesh> rest;
        std::shared_ptr<Mesh> mesh;  ///< the deformed copy (Deform), while the level has one
        std::vector<Run> runs;
        // Per bone, the bounds at rest of the points it moves (empty: lo above hi).
        std::vector<Vec3> boxLo, boxHi;
        float below = 0;
        std::vector<Mat4> last; ///< per bone: the skin the deformed copy was last made with
        bool deformed = false;
    };
    bool Skins();             // the bones' places now into skin_; false while a bone is gone
    static float Moved(const std::vector<Mat4>& a, const std::vector<Mat4>& b);
    void MakeRest(Level& level);
    void MakeDrawn(Level& level);
    void Release(Level& level);
    void ShowLevel();          // the renderer draws the drawn level
    static inline const std::shared_ptr<Mesh> none_{};
    std::vector<Level> levels_;
    std::vector<BoundBone> bones_;
    std::vector<Mat4> skin_; // per bone: rest space to posed space, now
    std::shared_ptr<SkinPose> pose_;
    size_t posedLevel_ = SIZE_MAX; // the level the pose's bounds were worked out for
    bool gpu_ = true;              // few enough bones for the renderer to bend it (else: Deform every frame)
    size_t drawn_ = 0;
};

} // namespace eng::anim
