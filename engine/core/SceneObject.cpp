/*
 * Attaches components and carries the effective active flag down the hierarchy, telling the world
 * of each attachment and each change of that flag.
 */
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    world_.OnComponentAttached(raw);
}

bool SceneObject::IsComponentDying(const Component* c) { return c->dying_; }

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void SceneObject::RefreshActive() {
    // Before the world links the object in, SetActive changes just the own flag.
    if (!linked_) return;
    const Transform* p = transform_.parent();
    // Reads the parent's effective flag, so a parent must be refreshed before its children.
    const bool now = activeSelf_ && (!p || p->object().activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        world_.OnActiveChanged(this);
    }
    // Children copy the list: enable/disable steps may re-parent.
    auto kids = transform_.children();
    for (auto* c : kids) c->object().RefreshActive();
}

void SceneObject::SurviveSceneChanges() {
    // Written and read at the root, so one call covers the whole hierarchy.
    transform_.root()->object().survive_ = true;
}

bool SceneObject::survivesSceneChanges() const {
    return const_cast<Transform&>(transform_).root()->object().survive_;
}

} // namespace eng
