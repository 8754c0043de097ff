#pragma once
// What the drawing back end iterates: every enabled camera, renderer and trail of
// the current world, in the order they were enabled.  Components add themselves
// when enabled and leave when disabled or destroyed; a back end reads these lists
// once per frame (entries of destroyed components read null and are skipped).
#include "engine/core/Handle.h"
#include <vector>

namespace eng {

class World;
class Camera;
class Renderer;
class TrailRenderer;

class RenderRegistry {
public:
    /// The registry of `world` (created on first use, owned by the world).
    static RenderRegistry& Of(World& world);
    /// The current world's.
    static RenderRegistry& Current();

    const std::vector<Ref<Camera>>& cameras() const { return cameras_; }
    const std::vector<Ref<Renderer>>& renderers() const { return renderers_; }
    const std::vector<Ref<TrailRenderer>>& trails() const { return trails_; }
    /// Cameras sorted by depth (lowest first), live ones only.
    std::vector<Camera*> CamerasByDepth() const;

    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(TrailRenderer* t);
    void Remove(TrailRenderer* t);

private:
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Renderer>> renderers_;
    std::vector<Ref<TrailRenderer>> trails_;
};

} // namespace eng
