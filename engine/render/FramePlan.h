#pragma once
// What a frame is to show, worked out from the scene before anything is drawn, free of
// GL: the cameras with their values, the parts of the frame to draw, and per camera the
// bodies it sees with the level of detail each is drawn at.  The passes turn it into a
// DrawList.
#include "engine/core/Math.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/MeshInfo.h"
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Camera;
class CrowdRenderer;
class Material;
class Mesh;
class Renderer;
class RenderRegistry;
class RestPlanner;
struct SkinPose;
class TrailRenderer;

struct PlannedBody {
    Renderer* renderer = nullptr;
    const Material* material = nullptr;
    std::shared_ptr<Mesh> mesh; // the level of detail drawn
    MeshInfo* info = nullptr;
    const SkinPose* pose = nullptr; // a skinned mesh: the bones it is bent by as it is drawn
    Vec3 boundsMin{0}, boundsMax{0}; // in its own space, as drawn (bent by its pose)
    Mat4 model{1};
    float dist = 0;             // from the camera
    bool transparent = false;
    bool inView = true;         // false: out of sight (its shadow may still be seen)
    bool castShadows = true;
    bool settled = false;       // it has stood as it is (data and place) for a while
    bool fresh = false;         // its data changed since the last frame
    ClipBox rect;               // where it and its shadow lie when known (parts at rest)
};

struct PlannedCamera {
    Mat4 view{1}, proj{1}, viewProj{1};
    Vec3 position{0};
    Vec4 background{0, 0, 0, 1};
    float pixelsAtOne = 1; // pixels one unit covers at clip depth 1
    bool mirrors = false;  // the view mirrors: front faces wind the other way
    float fogDensity = 0;
    std::vector<PlannedBody> bodies;
};

struct FramePlan {
    int width = 0, height = 0;
    std::vector<PlannedCamera> cameras;
    std::vector<ClipBox> parts; // empty: the whole frame
    std::vector<TrailRenderer*> trails;
    std::vector<CrowdRenderer*> crowds;
};

/// Which bodies have stood as they are, their data and place, for a while: those are
/// drawn from buffers kept in GL (batches of their own that seldom change).
class StillBodies {
public:
    static constexpr int kFrames = 30;
    /// Notes a body this frame (again for each camera: the first note of a frame counts).
    void Note(const void* key, uint64_t built, const Mat4& model, uint64_t frame, bool& settled, bool& fresh);
    /// Forgets bodies not noted since `frame`.
    void Sweep(uint64_t frame);

private:
    struct Track {
        uint64_t built = 0;
        Mat4 model{0};
        uint64_t frame = 0;
        int still = 0;
        bool fresh = true;
    };
    std::unordered_map<const void*, Track> tracks_;
};

/// The look a material draws with (ProgramMode) and the colour it is drawn in.
int ModeOf(const Material& m);
Vec4 ColorOf(const Material& m);

/// The mesh renderer behind `r` when it draws something this frame: active, with a mesh
/// that has triangles and a first material; null otherwise.
class MeshRenderer;
MeshRenderer* DrawnMesh(Renderer* r);
/// The crowd behind `r` when it draws something this frame (active, with cards); null otherwise.
CrowdRenderer* DrawnCrowd(Renderer* r);

/// The plan of a W x H frame seen by `cams` (lowest depth first): every drawn mesh of the
/// registry at the level each camera needs, `parts` the parts drawn again (empty: whole),
/// and where each body lies from `rest` when it knows.
/// With `still` (and the frame's number), which bodies have settled.
FramePlan PlanFrame(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, MeshInfoCache& meshes,
                    std::vector<ClipBox> parts = {}, const RestPlanner* rest = nullptr, StillBodies* still = nullptr,
                    uint64_t frame = 0);

} // namespace eng
