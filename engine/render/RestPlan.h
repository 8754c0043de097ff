#pragma once
// Frames at rest, free of GL.  FrameSignature tells whether a frame would look as the
// last one drawn (then it is not drawn at all); RestPlanner, once the view has stood still
// for a few frames, finds the parts of the kept frame where something seen changed (a
// mesh, its shadow, a trail): only those are drawn again.
#include "engine/core/Math.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/MeshInfo.h"
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class RenderRegistry;

/// What the frame will look like: the cameras, every drawn mesh with its look and place,
/// the trails, the overlay and the sizes.  Equal signatures draw equal frames.  `view`
/// holds the part of it that the cameras and sizes make, worked out first, and `moved`
/// whether that part changed at the last call.  While it changes frame after frame (a
/// moving view) the frames differ anyway: the rest is not worked out and the result is 0
/// (never a signature).  A single change is worked out whole, so that the frame after it compares.
uint64_t FrameSignature(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, int TW, int TH,
                        uint64_t overlay, uint64_t& view, bool& moved);

class RestPlanner {
public:
    /// Frames the view must stand still before the frame is kept.
    static constexpr int kStillFrames = 8;

    /// For this frame: false when it is to be drawn whole as usual (the view moves, or
    /// more than one camera); true when it is drawn into the kept frame, `parts` then the
    /// parts to draw again (empty: whole, the first kept frame or a changed overlay).
    /// `whole`: the kept frame is always drawn whole (checks).
    bool Plan(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, uint64_t overlay, bool whole,
              MeshInfoCache& meshes, const Vec3& shadowDir, std::vector<ClipBox>& parts);
    /// Where a renderer or trail (and its shadow) was last seen lying; null when not known.
    const ClipBox* Seen(const void* key) const;
    /// The kept frame no longer holds the last frame shown.
    void Invalidate();
    bool valid() const { return valid_; }

private:
    struct Sighting {
        uint64_t hash = 0;
        ClipBox rect;
        uint64_t frame = 0;
    };
    std::unordered_map<const void*, Sighting> seen_;
    uint64_t camera_ = 0, overlay_ = 0, frameNo_ = 0;
    int still_ = 0;
    bool valid_ = false;
};

} // namespace eng
