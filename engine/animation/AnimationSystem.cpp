#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include <algorithm>

namespace eng::anim {

AnimationSystem& AnimationSystem::Ensure(World& w) {
    if (auto* s = w.system<AnimationSystem>()) return *s;
    return *w.AddSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::Add(Animator* a) {
    for (auto& r : animators_)
        if (r.get() == a) return;
    animators_.emplace_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    if (iterating_) {
        // Leave the slot for the loop; it is compacted once the update is over.
        for (auto& r : animators_)
            if (r.get() == a) r.reset();
        return;
    }
    std::erase_if(animators_, [a](const Ref<Animator>& r) { return r.get() == a || !r.get(); });
}

void AnimationSystem::Animation(float dt) {
    // Index loop: an animator's hooks may enable or disable animators (the list can grow).
    iterating_ = true;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->Update(dt);
    }
    iterating_ = false;
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.get(); });
}

} // namespace eng::anim
