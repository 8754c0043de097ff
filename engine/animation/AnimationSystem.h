#pragma once
// Runs every enabled animator once per frame in the animation step (after
// tweens, before the after-frame step), in the order the animators were enabled.
#include "engine/core/FrameSystem.h"
#include "engine/core/Handle.h"
#include <cstddef>
#include <vector>

namespace eng { class World; }

namespace eng::anim {

class Animator;

class AnimationSystem : public FrameSystem {
public:
    /// The world's animation system, added when missing.  Call from a scene builder or
    /// at start-up, never while the frame walks its systems.
    static AnimationSystem& Ensure(World& w);

    void Animation(float dt) override;
    void Add(Animator* a);
    void Remove(Animator* a);
    size_t count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
    bool iterating_ = false;
};

} // namespace eng::anim
