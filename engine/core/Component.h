#pragma once
// The base of every component.  Each lifecycle step is a virtual with a
// contract saying what exists when it runs.  Components are called in the
// order they were created; see World::Frame for the order of the steps.
#include "engine/core/Contact.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

class SceneObject;
class Transform;
class World;

/// What a scene dump shows of a widget; components fill what they have.
struct WidgetFacts {
    std::optional<std::string> text;
    std::optional<double> value;
    std::optional<bool> interactable;
};

class Component : public Tracked {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // ---- lifecycle, in the order they first run ----
    /// Once, when the object is first active.  Sibling components exist; other objects of
    /// the scene exist but may not have run their own creation yet.
    virtual void OnCreate() {}
    /// Each time the component becomes enabled and its object active (right after creation too).
    virtual void OnEnable() {}
    /// Each time it stops being enabled-and-active, and before destruction.
    virtual void OnDisable() {}
    /// Once, before its first per-frame or physics step; every object of the scene has been created.
    virtual void OnStart() {}
    /// Every frame while enabled-and-active.
    virtual void OnFrame();
    /// Every frame after all per-frame steps, tweens and animation.
    virtual void OnAfterFrame();
    /// Every fixed physics step (0.008 s of game time) while enabled-and-active.
    virtual void OnPhysicsStep();
    /// Contacts of this object's colliders, delivered after the physics step.
    virtual void OnContactEnter(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactExit(const Contact&) {}
    virtual void OnTriggerEnter(const Contact&) {}
    virtual void OnTriggerExit(const Contact&) {}
    /// Once, when destroyed (scene change, Destroy, shutdown).  Pending delayed calls and
    /// routines are already gone; other objects may be gone too.
    virtual void OnDestroy() {}
    /// The application went to the background (true) or came back (false).
    virtual void OnAppPause(bool /*paused*/) {}
    /// The application is quitting; the world still exists.
    virtual void OnAppQuit() {}
    /// Widget state for scene dumps.
    virtual void Facts(WidgetFacts&) const {}

    // ---- state ----
    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // ---- delayed calls of this component's own operations (game time) ----
    /// Runs `op` once after `seconds`; `name` identifies it for cancelling.
    void Invoke(std::string name, float seconds, std::function<void()> op);
    /// Runs `op` after `delay`, then every `rate` seconds.
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> op);
    /// The same, timed in real (unscaled) time.
    void InvokeRealtime(std::string name, float seconds, std::function<void()> op);
    void CancelInvoke();                      ///< all of this component's
    void CancelInvoke(std::string_view name); ///< those with this name
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    // ---- routines ----
    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // ---- control-bound operations ----
    /// Makes `op` reachable by name ("Class.Op") for buttons and scripted `call` lines.
    void RegisterOperation(std::string name, std::function<void()> op);
    void RegisterOperation(std::string name, std::function<void(int)> op);
    void RegisterOperation(std::string name, std::function<void(float)> op);
    void RegisterOperation(std::string name, std::function<void(const std::string&)> op);

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool effective_ = false;   // enable was delivered and disable not since
    bool dying_ = false;
    bool queuedStart_ = false;
    // Steps the component does not override are found on first call and skipped after.
    bool noFrame_ = false, noAfterFrame_ = false, noPhysics_ = false;
};

/// Queues destruction of an object (with its children) or a component at the end of the
/// frame, or after `delay` seconds of game time.
void Destroy(SceneObject* obj, float delay = 0);
void Destroy(Component* c);

} // namespace eng
