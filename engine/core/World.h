#pragma once
// The world: every scene object, the frame, time, the random source, the log,
// platform facts, scenes by name and the frame systems.  One world per thread
// at most (the simulator runs several, one per thread); game code reaches the
// current one through World::current().
#include "engine/core/Component.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include <atomic>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

struct WorldConfig {
    uint64_t seed = 1;
    bool headless = true;
    int screenWidth = 540, screenHeight = 960; // portrait
    int64_t memoryMB = 0;                      // 0: read the machine's
    bool offline = false;
};

class World {
public:
    explicit World(const WorldConfig& cfg = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world of this thread (asserts when none).
    static World& current();
    static World* currentOrNull();
    uint32_t serial() const { return serial_; }

    // ---- the frame ----
    /// Runs one frame of `realDt` seconds of real time (see World.cpp for the steps).
    void Frame(float realDt) { Step(realDt); Draw(); }
    /// The same frame in two halves, for a front that shows the last frame in between:
    /// everything up to the systems' before-render step, then the render and what follows it.
    void Step(float realDt);
    void Draw();
    /// Calls every component's application pause step.
    void SendAppPause(bool paused);
    /// Calls every component's quit step (once).
    void SendAppQuit();

    // ---- scenes ----
    SceneRegistry& scenes() { return scenes_; }
    /// Asks for `name` to replace the current scene at the start of the next frame.
    /// False (and a log line) when no such scene is registered.
    bool LoadScene(const std::string& name);
    /// Builds `name` at once (start-up; tests).  Runs its builder and creation steps.
    bool LoadSceneNow(const std::string& name);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    /// Scenes built so far in this run.
    const std::vector<std::string>& scenesBuilt() const { return built_; }

    // ---- objects ----
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    void Destroy(SceneObject* obj, float delay = 0);
    void Destroy(Component* c);
    /// First active object with this name (a path "a/b" walks children), or null.
    SceneObject* Find(std::string_view name) const;
    /// Like Find, but inactive objects too.
    SceneObject* FindIncludingInactive(std::string_view name) const;
    std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
    /// Every live object, roots first then in creation order.
    const std::vector<SceneObject*>& objects() const { return objectList_; }
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto* o : objectList_)
            if ((includeInactive || o->activeInHierarchy()) && !o->destroyPending())
                if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    bool Alive(Handle h) const;

    /// What the world holds now (soak and churn checks: nothing may outlive its scene).
    struct Stats {
        size_t objects = 0, components = 0, delayedCalls = 0, routines = 0, handlesInUse = 0;
    };
    Stats stats() const;

    // ---- services and systems ----
    TimeState& time() { return time_; }
    Random& random() { return random_; }
    LogSink& log() { return log_; }
    PlatformState& platform() { return platform_; }
    Operations& operations() { return operations_; }
    /// Where the last frame's time went (filled by Step and Draw, and by the renderer's passes).
    FrameProfile& profile() { return profile_; }
    const FrameProfile& profile() const { return profile_; }

    /// Adds a frame system (owned by the world).
    template <class T>
    T* AddSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systemsByType_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(s));
        SortSystems();
        return raw;
    }
    template <class T>
    T* system() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// Any other per-world service, owned by the world, looked up by type.
    template <class T>
    T* SetService(std::unique_ptr<T> s) {
        T* raw = s.get();
        services_[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(s));
        return raw;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- used by SceneObject and Component ----
    void OnComponentAttached(Component* c);
    void OnActiveChanged(SceneObject* o);
    void OnEnabledChanged(Component* c);
    void AddDelayedCall(Component* owner, std::string name, double delay, double rate, bool realtime,
                        std::function<void()> fn);
    void CancelDelayedCalls(const Component* owner, std::string_view name, bool all);
    bool HasDelayedCall(const Component* owner, std::string_view name, bool all) const;
    RoutineId StartRoutine(Component* owner, Routine r);
    void StopRoutine(const Component* owner, RoutineId id);
    void StopRoutines(const Component* owner);
    /// The routine being resumed right now (its waits record into it).
    Routine::promise_type* resumingPromise() const { return resuming_; }
    bool building() const { return building_ > 0; }

private:
    struct Slot { Tracked* ptr = nullptr; uint32_t generation = 1; };
    struct DelayedCall {
        Handle owner; std::string name; double due; double rate; bool realtime; uint64_t seq;
        std::function<void()> fn; bool cancelled = false;
    };
    struct RunningRoutine { Handle owner; RoutineId id; Routine::Handle h; bool done = false; };

    Handle Issue(Tracked* t);
    void Retire(Tracked* t);
    void SortSystems();
    template <class F> void EachSystem(F&& f);

    void ApplySceneChange();
    void BuildScene(const std::string& name);
    void DestroyNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void RunCreation(SceneObject* o);       // creation + enable for an object's components, recursively
    void Deliver(Component* c);             // creation/enable/disable as state requires
    void RunStarts();
    void RunPhysics();
    void RunFrameStep(bool after);
    void RunDelayedCalls();
    void ResumeRoutines(bool endOfFrame);
    bool Resume(RunningRoutine& r);
    void ReapRoutines();
    void FlushDestroyQueue();
    void CompactLists();

    static inline std::atomic<uint32_t> nextSerial_{1}; // worlds may start on several threads at once
    uint32_t serial_;
    World* previous_ = nullptr;

    TimeState time_;
    Random random_;
    LogSink log_;
    PlatformState platform_;
    Operations operations_;
    FrameProfile profile_;
    SceneRegistry scenes_;

    std::vector<Slot> slots_{1};
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<SceneObject>> roots_;    // owner of root objects
    std::vector<SceneObject*> objectList_;               // every live object
    std::vector<Component*> components_;                 // creation order (live or dying)
    std::vector<Component*> startQueue_;
    std::vector<std::pair<Handle, double>> destroyQueue_;// objects or components, due game time
    std::vector<DelayedCall> delayed_;
    uint64_t delayedSeq_ = 0;
    std::vector<RunningRoutine> routines_;
    RoutineId nextRoutine_ = 1;
    Routine::promise_type* resuming_ = nullptr;

    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::vector<FrameSystem*> sortedSystems_;
    int systemHookDepth_ = 0;
    bool systemsUnsorted_ = false;
    std::unordered_map<std::type_index, FrameSystem*> systemsByType_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;

    std::string activeScene_;
    std::string pendingScene_;
    std::vector<std::string> built_;
    int building_ = 0;
    bool quitSent_ = false;
    bool listsDirty_ = false;
    bool shuttingDown_ = false;
};

} // namespace eng
