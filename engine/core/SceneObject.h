#pragma once
// A scene object: a name, a tag, an own active flag, a transform in the
// hierarchy and the components attached to it.  Objects are created and
// destroyed through the World; destruction is queued to the end of the frame.
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Component;
class World;

class SceneObject : public Tracked {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Own flag.  Changing it runs enable/disable (and first creation) down the hierarchy.
    bool activeSelf() const { return activeSelf_; }
    /// Effective flag: own flag of this object and every ancestor.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    /// Kept through scene changes (applies to the root of its hierarchy).
    void SurviveSceneChanges();
    bool survivesSceneChanges() const;
    /// True once Destroy has been asked for (it still exists until the end of the frame).
    bool destroyPending() const { return destroyPending_; }

    /// Adds a component.  Inside a scene build its creation runs when the build is over;
    /// otherwise at once when the object is active.
    template <class T, class... A>
    T* AddComponent(A&&... a) {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// First component of type T (or derived), or null.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) if (!IsComponentDying(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) if (!IsComponentDying(c.get())) out.push_back(t);
        return out;
    }
    /// In this object or any descendant (depth first); inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (includeInactive || activeInHierarchy_) if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : transform_.children())
            if (auto* t = ch->object().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->object().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (includeInactive || activeInHierarchy_) for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* ch : transform_.children()) ch->object().CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> c);
    static bool IsComponentDying(const Component* c);
    void RefreshActive(); // recompute the effective flag here and below

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // becomes true when the world links it in
    bool survive_ = false;
    bool destroyPending_ = false;
    bool linked_ = false;            // in the world's object list
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace eng
