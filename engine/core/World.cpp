/*
 * Runs a world: owns the scene objects and their components, hands out handles to them, and drives
 * each frame. Step goes through scene change, first activation, physics, input, updates, delayed
 * calls, routines and tweens; Draw follows it, renders, resumes end-of-frame routines and carries
 * out queued destructions. Systems join the phases through EachSystem, and component hooks are
 * called inside Guarded. Because hooks can create, destroy or stop things mid-pass, the loops work
 * on copies, handles, ids or a size taken beforehand, and destruction requests wait in a queue.
 */
#include "engine/core/World.h"
#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <unordered_set>

namespace eng {

namespace {
// The world that IsAlive and current() use on this thread. Worlds on one thread nest, each
// remembering the one it replaced, so they must be destroyed in reverse order of construction.
thread_local World* t_current = nullptr;

// Runs one lifecycle step of a component; an exception is logged and the frame goes on.
template <class F>
void Guarded(Component* c, const char* step, F&& f) {
    // Both handlers read the component's object for the log line, so the component must still
    // exist when the step returns or throws.
    try {
        f();
    } catch (const std::exception& e) {
        Logf("exception in {} of '{}': {}", step, c->object().name(), e.what());
    } catch (...) {
        Logf("exception in {} of '{}'", step, c->object().name());
    }
}

// Milliseconds of the steady clock since the last Lap (or since it was made).
class PhaseClock {
public:
    // Returns the time since the previous call and restarts the measurement, so consecutive calls
    // split a stretch of work into parts that add up to the whole.
    double Lap() {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        return ms;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};
} // namespace

// Answers for the current world of the calling thread: a handle from another world reads as dead
// because its serial differs, and without a current world the result is false.
bool IsAlive(Handle h) {
    World* w = t_current;
    return w && w->Alive(h);
}

World::World(const WorldConfig& cfg) : serial_(nextSerial_++), random_(cfg.seed) {
    previous_ = t_current;
    t_current = this;
    platform_.headless = cfg.headless;
    platform_.portraitWidth = cfg.screenWidth;
    platform_.portraitHeight = cfg.screenHeight;
    platform_.systemMemoryMB = cfg.memoryMB;
    platform_.offline = cfg.offline;
}

World::~World() {
    // Set before any hook runs, so code called during the teardown can tell that the world is
    // ending.
    shuttingDown_ = true;
    // Systems shut down while the objects still exist; their memory is released only after the
    // objects and the routine frames are gone.
    EachSystem([&](FrameSystem* s) { s->Shutdown(); });
    // Destroy every object, roots first, newest last.
    std::vector<SceneObject*> roots;
    // roots_ can also hold objects that have a parent, since CreateObject puts each new object
    // there. Those are left out here because they are destroyed with their root.
    for (auto& o : roots_) if (!o->transform().parent()) roots.push_back(o.get());
    for (auto* r : roots) if (Alive(r->handle())) DestroyNow(r);
    for (auto& r : routines_) if (r.h) r.h.destroy();
    routines_.clear();
    sortedSystems_.clear();
    systemsByType_.clear();
    systems_.clear();
    services_.clear();
    // Restored last, so destructors running above still find this world as the current one.
    t_current = previous_;
}

World& World::current() {
    assert(t_current && "no world on this thread");
    return *t_current;
}
World* World::currentOrNull() { return t_current; }

// ---------------------------------------------------------------- handles

Handle World::Issue(Tracked* t) {
    // Reuses the slot freed last before growing the table. The generation is not reset: if slot 5
    // was retired at generation 2, its next user gets {5, 3}, and an old handle {5, 2} stays dead.
    uint32_t idx;
    if (!freeSlots_.empty()) { idx = freeSlots_.back(); freeSlots_.pop_back(); }
    else { idx = uint32_t(slots_.size()); slots_.push_back({}); }
    slots_[idx].ptr = t;
    t->handle_ = Handle{idx, slots_[idx].generation, serial_};
    return t->handle_;
}

// Bumping the generation kills every copy of the handle at once. The Alive test makes a second
// call harmless; otherwise the slot would enter freeSlots_ twice and be given to two owners.
void World::Retire(Tracked* t) {
    const Handle h = t->handle_;
    if (!Alive(h)) return;
    slots_[h.index].ptr = nullptr;
    slots_[h.index].generation++;
    freeSlots_.push_back(h.index);
}

// Index 0 is never alive, so a handle with that index serves as the null one. The bounds test must
// come before the slot is read, as the handle may come from a different world.
bool World::Alive(Handle h) const {
    return h.world == serial_ && h.index > 0 && h.index < slots_.size() &&
           slots_[h.index].generation == h.generation && slots_[h.index].ptr != nullptr;
}

World::Stats World::stats() const {
    Stats s;
    s.objects = objectList_.size();
    s.components = components_.size();
    // Cancelled calls and finished routines stay in their lists until the next sweep, so they are
    // left out of the counts.
    for (auto& d : delayed_) s.delayedCalls += d.cancelled ? 0 : 1;
    for (auto& r : routines_) s.routines += r.done ? 0 : 1;
    // Slot 0 is not handed out, hence the extra 1: 10 slots with 3 free ones give 6 handles in
    // use.
    s.handlesInUse = slots_.size() - 1 - freeSlots_.size();
    return s;
}

void World::SortSystems() {
    // A system added while a hook runs (created on first use) joins at the end; the order
    // is restored when the hook is over.
    if (systemHookDepth_ > 0) {
        // Takes the system at the back of systems_, so this must be called straight after each
        // system is added.
        sortedSystems_.push_back(systems_.back().get());
        systemsUnsorted_ = true;
        return;
    }
    sortedSystems_.clear();
    for (auto& s : systems_) sortedSystems_.push_back(s.get());
    // The stable sort keeps systems of equal order in the sequence they were added.
    std::stable_sort(sortedSystems_.begin(), sortedSystems_.end(),
                     [](FrameSystem* a, FrameSystem* b) { return a->order() < b->order(); });
}

// Loops by index and rereads the size, because a hook may append a system; the new one still gets
// the current hook in this same pass. Hooks can nest, so the depth counter leaves the re-sort to
// the outermost call, when no loop is walking the list.
template <class F>
void World::EachSystem(F&& f) {
    ++systemHookDepth_;
    for (size_t i = 0; i < sortedSystems_.size(); ++i) f(sortedSystems_[i]);
    if (--systemHookDepth_ == 0 && systemsUnsorted_) {
        systemsUnsorted_ = false;
        SortSystems();
    }
}

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    // The handle is issued and the object listed before it is parented. With keepWorld false the
    // local values are left alone, so a new child starts relative to its parent. The active flag
    // is worked out last since it depends on that parent: a child of an inactive object starts
    // inactive.
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = o.get();
    Issue(raw);
    roots_.push_back(std::move(o));
    objectList_.push_back(raw);
    if (parent) raw->transform().SetParent(&parent->transform(), false);
    raw->linked_ = true;
    const Transform* p = raw->transform().parent();
    raw->activeInHierarchy_ = raw->activeSelf_ && (!p || p->object().activeInHierarchy());
    return raw;
}

void World::OnComponentAttached(Component* c) {
    Issue(c);
    components_.push_back(c);
    // While a scene builder runs, hooks are held back; BuildScene delivers them once the builder
    // has returned.
    if (!building_) Deliver(c);
}

void World::OnActiveChanged(SceneObject* o) {
    if (!o->activeInHierarchy()) {
        // A deactivated object's routines end, as its components stop running.
        for (auto& c : o->components_) StopRoutines(c.get());
    }
    if (building_) return;
    // Copy: a step may add components to the object.
    std::vector<Component*> cs;
    for (auto& c : o->components_) cs.push_back(c.get());
    for (auto* c : cs) Deliver(c);
}

void World::OnEnabledChanged(Component* c) {
    if (!building_) Deliver(c);
}

// Brings a component in line with its enabled flag and its object's active state, calling just the
// hooks that are due. OnCreate comes once, on the first delivery with an active object, even if
// the component is disabled. Each flag is set before its hook runs, so a hook that toggles the
// component and re-enters here does not trigger the same hook again.
void World::Deliver(Component* c) {
    if (c->dying_) return;
    SceneObject& o = c->object();
    if (!o.activeInHierarchy()) {
        if (c->effective_) { c->effective_ = false; Guarded(c, "OnDisable", [&] { c->OnDisable(); }); }
        return;
    }
    if (!c->created_) {
        c->created_ = true;
        Guarded(c, "OnCreate", [&] { c->OnCreate(); });
        if (c->dying_) return;
    }
    // Evaluated after OnCreate, which may have disabled the component or deactivated its object.
    const bool want = c->enabled_ && o.activeInHierarchy();
    if (want && !c->effective_) {
        c->effective_ = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        // OnStart is not called here but queued for RunStarts. queuedStart_ keeps a component that
        // is toggled several times from being queued twice.
        if (!c->started_ && !c->queuedStart_) { c->queuedStart_ = true; startQueue_.push_back(c); }
    } else if (!want && c->effective_) {
        c->effective_ = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

void World::RunCreation(SceneObject* o) {
    std::vector<Component*> cs;
    for (auto& c : o->components_) cs.push_back(c.get());
    for (auto* c : cs) if (Alive(c->handle())) Deliver(c);
}

// A delayed request is timed in game seconds, so it stands still while the time scale is 0. It
// does not mark the object as pending: the object can still be found, and an immediate Destroy can
// overtake it. An immediate request uses -1 as its due time; until the queue is flushed the
// object's components go on receiving frame steps.
void World::Destroy(SceneObject* obj, float delay) {
    if (!obj || !Alive(obj->handle())) return;
    if (delay > 0) { destroyQueue_.push_back({obj->handle(), time_.time + delay}); return; }
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back({obj->handle(), -1});
}

void World::Destroy(Component* c) {
    if (!c || !Alive(c->handle()) || c->dying_) return;
    c->dying_ = true; // skipped by every step from now on
    destroyQueue_.push_back({c->handle(), -1});
}

// Tears a component down in order: OnDisable if it was effective, then OnDestroy if it was ever
// created. Its handle is retired and the raw pointers in components_ and startQueue_ are removed
// before the memory is freed. The pointer is invalid when this returns.
void World::DestroyComponentNow(Component* c) {
    c->dying_ = true;
    if (c->effective_) { c->effective_ = false; Guarded(c, "OnDisable", [&] { c->OnDisable(); }); }
    CancelDelayedCalls(c, {}, true);
    StopRoutines(c);
    if (c->created_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    CancelDelayedCalls(c, {}, true); // anything OnDestroy scheduled on itself
    StopRoutines(c);
    Retire(c);
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it); // frees it
}

void World::DestroyNow(SceneObject* root) {
    // Collect the subtree first: destruction steps may change the hierarchy.
    std::vector<SceneObject*> subtree;
    // Depth first, parents before children. Children are pushed in reverse so the first child is
    // taken from the stack first.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        // Marking the whole subtree hides it from the Find functions and turns further immediate
        // Destroy calls on it into no-ops.
        o->destroyPending_ = true;
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->object());
    }
    std::vector<Handle> handles;
    for (auto* o : subtree) handles.push_back(o->handle());
    // Disable everything first, then destroy, so no destruction step sees a half-disabled tree.
    for (auto* o : subtree)
        for (auto& c : o->components_)
            if (c->effective_) { c->effective_ = false; Guarded(c.get(), "OnDisable", [&] { c->OnDisable(); }); }
    // Components go last attached first. The loop runs until the list is empty, so one added by an
    // OnDestroy hook is destroyed as well.
    for (size_t i = 0; i < subtree.size(); ++i) {
        if (!Alive(handles[i])) continue;
        SceneObject* o = subtree[i];
        while (!o->components_.empty()) DestroyComponentNow(o->components_.back().get());
    }
    std::unordered_set<SceneObject*> dead;
    for (size_t i = 0; i < subtree.size(); ++i)
        if (Alive(handles[i])) dead.insert(subtree[i]);
    for (auto* o : dead) {
        // Children that destruction steps moved out of the tree keep living as roots.
        auto kids = o->transform().children();
        // Iterates over a copy because SetParent changes the child list. Keeping the world pose
        // stops the survivor from jumping when its parent goes.
        for (auto* k : kids)
            if (!dead.count(&k->object())) k->SetParent(nullptr, true);
        o->transform().Detach();
        Retire(o);
        o->linked_ = false;
    }
    // Erasing keeps the creation order of objectList_, which the Find functions and BuildScene
    // depend on. The objects themselves are freed by the next line, so it has to come second.
    std::erase_if(objectList_, [&](SceneObject* o) { return dead.count(o) > 0; });
    std::erase_if(roots_, [&](const std::unique_ptr<SceneObject>& o) { return dead.count(o.get()) > 0; });
}

void World::FlushDestroyQueue() {
    if (destroyQueue_.empty()) return;
    // The queue is moved out first, so requests made by the hooks below land in a fresh queue and
    // wait for the next flush.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& [h, due] : queue) {
        // A request made at game time 10 with a delay of 2 has due time 12 and is put back until
        // then; -1 is carried out now.
        if (due >= 0 && due > time_.time) { destroyQueue_.push_back({h, due}); continue; }
        // An earlier entry may have destroyed this target already, for example as a child of
        // another object.
        if (!Alive(h)) continue;
        Tracked* t = slots_[h.index].ptr;
        if (auto* o = dynamic_cast<SceneObject*>(t)) DestroyNow(o);
        else if (auto* c = dynamic_cast<Component*>(t)) DestroyComponentNow(c);
    }
}

// Returns the first match in creation order. For "a/b/c", any active object named "a" can be the
// start, not only a root, and "b/c" is looked up below it. If that lookup fails or ends at an
// inactive object, the search goes on with the next "a".
SceneObject* World::Find(std::string_view name) const {
    const size_t slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    for (auto* o : objectList_) {
        if (!o->activeInHierarchy() || o->destroyPending() || o->name() != first) continue;
        if (slash == std::string_view::npos) return o;
        if (Transform* t = o->transform().Find(name.substr(slash + 1)))
            if (t->object().activeInHierarchy()) return &t->object();
    }
    return nullptr;
}

// Compares the entire name, so a path with slashes is not split here as it is in Find.
SceneObject* World::FindIncludingInactive(std::string_view name) const {
    for (auto* o : objectList_)
        if (!o->destroyPending() && o->name() == name) return o;
    return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto* o : objectList_)
        if (o->activeInHierarchy() && !o->destroyPending() && o->tag() == tag) out.push_back(o);
    return out;
}

// ---------------------------------------------------------------- scenes

bool World::LoadScene(const std::string& name) {
    if (!scenes_.Find(name)) {
        Logf("LoadScene: no scene named '{}'", name);
        return false;
    }
    // Only recorded here; the next Step applies it. A second request before then replaces the
    // first.
    pendingScene_ = name;
    return true;
}

bool World::LoadSceneNow(const std::string& name) {
    if (!scenes_.Find(name)) {
        Logf("LoadScene: no scene named '{}'", name);
        return false;
    }
    pendingScene_ = name;
    ApplySceneChange();
    return true;
}

void World::ApplySceneChange() {
    // Taken out and cleared before any hook runs, so a LoadScene called during the change is kept
    // for the next frame.
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    EachSystem([&](FrameSystem* s) { s->BeforeSceneChange(); });
    std::vector<SceneObject*> doomed;
    for (auto* o : objectList_)
        if (!o->transform().parent() && !o->survive_) doomed.push_back(o);
    std::vector<Handle> hs;
    // Handles are noted up front so the Alive test need not read an object that an earlier
    // destruction has freed.
    for (auto* o : doomed) hs.push_back(o->handle());
    for (size_t i = 0; i < doomed.size(); ++i)
        if (Alive(hs[i])) DestroyNow(doomed[i]);
    // Delayed destructions of the old scene went with it.
    std::erase_if(destroyQueue_, [this](auto& e) { return !Alive(e.first); });
    BuildScene(name);
    EachSystem([&](FrameSystem* s) { s->AfterSceneChange(); });
}

void World::BuildScene(const std::string& name) {
    const SceneInfo* info = scenes_.Find(name);
    // New objects are appended to objectList_, so everything from this index on was made by the
    // builder. The scene must exist, which both load functions check beforehand.
    const size_t firstNew = objectList_.size();
    activeScene_ = name;
    // Holds back component hooks, so no OnCreate sees a partly built scene. If the builder throws
    // a standard exception, the objects it had already made are kept and still activated below.
    ++building_;
    try {
        info->build(*this);
    } catch (const std::exception& e) {
        Logf("scene '{}' builder failed: {}", name, e.what());
    }
    --building_;
    built_.push_back(name);
    // Creation then enable for every object the builder made, in creation order.
    std::vector<Handle> made;
    // Each object's components are created and enabled before the next object's turn. Objects made
    // by those hooks are not in this list; their components are delivered as they are attached.
    for (size_t i = firstNew; i < objectList_.size(); ++i) made.push_back(objectList_[i]->handle());
    for (auto h : made)
        if (Alive(h)) RunCreation(static_cast<SceneObject*>(slots_[h.index].ptr));
}

// ---------------------------------------------------------------- the frame

void World::Step(float realDt) {
    profile_.Clear();
    FrameProfile& p = profile_;
    PhaseClock clock;
    // A second start time that is not restarted by the laps; the total at the end is read through
    // a copy of it.
    const PhaseClock whole;
    if (realDt < 0) realDt = 0;
    time_.frameCount++;

    // 1. Scene change asked for in the previous frame.
    if (!pendingScene_.empty()) ApplySceneChange();
    p.sceneChange = clock.Lap();

    // Set after the scene change, so builders and their OnCreate hooks still see the previous
    // frame's times, though frameCount has already moved on.
    time_.unscaledDeltaTime = realDt;
    time_.unscaledTime += realDt;
    // Only game time is capped and scaled. A 0.5 s hitch with a cap of 0.2 and a time scale of 0.5
    // gives dt 0.1, while unscaledTime advances by the full 0.5.
    const float dt = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = dt;
    time_.time += dt;

    // 2. First activation of components that have not had it.
    RunStarts();
    p.firstActivation = clock.Lap();
    // 3. Fixed physics steps.
    time_.accumulator += dt;
    RunPhysics();
    p.physics = clock.Lap();
    // 4. Input sampling; UI controls take the presses that land on them.
    EachSystem([&](FrameSystem* s) { s->Input(); });
    p.input = clock.Lap();
    // 5. Per-frame steps.
    RunFrameStep(false);
    p.update = clock.Lap();
    // 6. Work handed to the main thread (the ad SDK's events), delayed calls and routines
    // waiting for a time or the next frame.
    EachSystem([&](FrameSystem* s) { s->MainThreadQueue(); });
    RunDelayedCalls();
    ResumeRoutines(false);
    p.delayed = clock.Lap();
    // 7. Tweens.
    EachSystem([&](FrameSystem* s) { s->Tweens(dt); });
    p.tweens = clock.Lap();
    // 8. Animation.
    EachSystem([&](FrameSystem* s) { s->Animation(dt); });
    p.animation = clock.Lap();
    // 9. After-frame steps.
    RunFrameStep(true);
    // 10. Render, then routines waiting for the end of the frame.
    EachSystem([&](FrameSystem* s) { s->BeforeRender(); });
    p.afterFrame = clock.Lap();
    p.step = PhaseClock(whole).Lap();
}

void World::Draw() {
    PhaseClock clock;
    EachSystem([&](FrameSystem* s) { s->Render(); });
    // End-of-frame routines run before the flush, so they can still use objects whose destruction
    // was requested during this frame.
    ResumeRoutines(true);

    FlushDestroyQueue();
    profile_.draw = clock.Lap();
}

void World::RunStarts() {
    // Repeats until nothing is queued, so components enabled by an OnStart get their own OnStart
    // in the same call.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        std::vector<Handle> hs;
        for (auto* c : queue) hs.push_back(c->handle());
        for (size_t i = 0; i < queue.size(); ++i) {
            // A destroyed component is removed from startQueue_ but not from this local copy, so
            // its handle decides whether the pointer may be used.
            if (!Alive(hs[i])) continue;
            Component* c = queue[i];
            c->queuedStart_ = false;
            if (c->started_ || c->dying_) continue;
            if (!c->effective_) continue; // queued again when it is next enabled
            c->started_ = true;
            Guarded(c, "OnStart", [&] { c->OnStart(); });
        }
    }
}

// Runs as many fixed steps as the accumulated game time covers and keeps the rest. With a step of
// 0.008, a frame of 0.0166 s runs two steps and leaves 0.0006; a frame at the 0.2 cap runs 25. The
// tolerance can leave the accumulator slightly below zero, which the next frame makes up.
void World::RunPhysics() {
    const double step = time_.fixedDeltaTime;
    // Float frame times leave tiny remainders: a step that is due within 1e-6 s runs.
    while (time_.accumulator + 1e-6 >= step) {
        time_.accumulator -= step;
        time_.inPhysicsStep = true;
        // Taken anew for each step: a component attached during this step waits for a later one.
        const size_t n = components_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components_[i];
            if (c->noPhysics_ || !c->effective_ || !c->started_ || c->dying_) continue;
            Guarded(c, "OnPhysicsStep", [&] { c->OnPhysicsStep(); });
        }
        EachSystem([&](FrameSystem* s) { s->PhysicsStep(float(step)); });
        EachSystem([&](FrameSystem* s) { s->AfterPhysicsStep(); });
        time_.fixedTime += step;
        time_.inPhysicsStep = false;
        RunStarts(); // components created by contacts start before the next step
    }
}

void World::RunFrameStep(bool after) {
    // Components attached during the pass lie beyond n and wait for the next one. Indexing
    // survives the vector growing, but relies on it not shrinking, which is why Destroy only
    // queues.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c->effective_ || !c->started_ || c->dying_) continue;
        if (after) {
            if (!c->noAfterFrame_) Guarded(c, "OnAfterFrame", [&] { c->OnAfterFrame(); });
        } else {
            if (!c->noFrame_) Guarded(c, "OnFrame", [&] { c->OnFrame(); });
        }
    }
}

void World::SendAppPause(bool paused) {
    // Works on a copy, with handles to skip components destroyed along the way. Only created_ is
    // tested, so disabled components are told too.
    auto cs = components_;
    std::vector<Handle> hs;
    for (auto* c : cs) hs.push_back(c->handle());
    for (size_t i = 0; i < cs.size(); ++i)
        if (Alive(hs[i]) && cs[i]->created_ && !cs[i]->dying_)
            Guarded(cs[i], "OnAppPause", [&] { cs[i]->OnAppPause(paused); });
}

void World::SendAppQuit() {
    // Set before the hooks run, so a repeated call, even from inside one of them, does nothing.
    if (quitSent_) return;
    quitSent_ = true;
    auto cs = components_;
    std::vector<Handle> hs;
    for (auto* c : cs) hs.push_back(c->handle());
    for (size_t i = 0; i < cs.size(); ++i)
        if (Alive(hs[i]) && cs[i]->created_ && !cs[i]->dying_)
            Guarded(cs[i], "OnAppQuit", [&] { cs[i]->OnAppQuit(); });
}

// ---------------------------------------------------------------- delayed calls

void World::AddDelayedCall(Component* owner, std::string name, double delay, double rate, bool realtime,
                           std::function<void()> fn) {
    if (delay < 0) delay = 0;
    // Real-time calls are measured on the unscaled clock and keep running when the time scale is
    // 0. A rate of 0 or less makes the call run once.
    const double now = realtime ? time_.unscaledTime : time_.time;
    delayed_.push_back({owner->handle(), std::move(name), now + delay, rate, realtime, ++delayedSeq_, std::move(fn)});
}

// Only marks the entries; RunDelayedCalls removes them. That lets a call cancel itself or others
// while the list is in use.
void World::CancelDelayedCalls(const Component* owner, std::string_view name, bool all) {
    const Handle h = owner->handle();
    for (auto& d : delayed_)
        if (d.owner == h && (all || d.name == name)) d.cancelled = true;
}

// A one-shot call is marked cancelled before its function runs, so it no longer counts from inside
// itself; a repeating one still does.
bool World::HasDelayedCall(const Component* owner, std::string_view name, bool all) const {
    const Handle h = owner->handle();
    for (auto& d : delayed_)
        if (!d.cancelled && d.owner == h && (all || d.name == name)) return true;
    return false;
}

void World::RunDelayedCalls() {
    if (delayed_.empty()) return;
    // Only calls that exist now and are due; one added while these run waits for the next frame.
    std::vector<std::pair<double, uint64_t>> due; // (due time, seq)
    for (auto& d : delayed_) {
        if (d.cancelled) continue;
        const double now = d.realtime ? time_.unscaledTime : time_.time;
        if (d.due <= now + 1e-9) due.push_back({d.due, d.seq});
    }
    // Orders by due time; calls due at the same moment run in the order they were added.
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        // Looked up again by sequence number each time, since a call can add others and move the
        // entries, or cancel one that is still to come.
        auto it = std::find_if(delayed_.begin(), delayed_.end(), [s = seq](auto& d) { return d.seq == s; });
        if (it == delayed_.end() || it->cancelled) continue;
        if (!Alive(it->owner)) { it->cancelled = true; continue; }
        auto* owner = static_cast<Component*>(slots_[it->owner.index].ptr);
        // The function is copied because the entry may move while it runs; the name is copied
        // below for the same reason, as the log needs it afterwards.
        std::function<void()> fn = it->fn;
        // Advances from the due time, not from now, so the rhythm does not drift. A call runs at
        // most once per frame: due at 1.0 with rate 0.1 and now at 1.25, it runs once, becomes due
        // at 1.1 and catches up over later frames.
        if (it->rate > 0) it->due += it->rate;
        else it->cancelled = true;
        const std::string name = it->name;
        Guarded(owner, name.c_str(), [&] { fn(); });
    }
    std::erase_if(delayed_, [](auto& d) { return d.cancelled; });
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component* owner, Routine r) {
    if (!r) return 0;
    const RoutineId id = nextRoutine_++;
    routines_.push_back({owner->handle(), id, r.release()});
    auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& x) { return x.id == id; });
    Resume(*it);
    ReapRoutines();
    return id;
}

bool World::Resume(RunningRoutine& r) {
    // The entry may move while the routine runs (it can start others): keep copies.
    const RoutineId id = r.id;
    Routine::Handle h = r.h;
    // The old wait is cleared so that the body sets a new one at its next suspension.
    h.promise().wait = WaitKind::None;
    h.promise().predicate = nullptr;
    // Routines can start others from inside, so the one that was running is remembered and
    // restored afterwards.
    Routine::promise_type* prev = resuming_;
    resuming_ = &h.promise();
    h.resume();
    resuming_ = prev;
    auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& x) { return x.id == id; });
    if (it == routines_.end()) return false; // stopped from inside
    if (h.done()) {
        h.destroy();
        it->h = {};
        it->done = true;
        return false;
    }
    return true;
}

void World::StopRoutine(const Component* owner, RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && r.owner == owner->handle() && !r.done) {
            // A routine stopping itself is ended when it next yields.
            if (resuming_ == &r.h.promise()) { r.done = true; continue; }
            r.h.destroy(); r.h = {}; r.done = true;
        }
}

void World::StopRoutines(const Component* owner) {
    const Handle h = owner->handle();
    for (auto& r : routines_)
        if (r.owner == h && !r.done) {
            if (r.h && resuming_ == &r.h.promise()) { r.done = true; continue; }
            if (r.h) r.h.destroy();
            r.h = {};
            r.done = true;
        }
}

void World::ResumeRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    // Ids are collected first and resumed afterwards, so a routine that waits again, or one
    // started in this pass, is not resumed twice.
    std::vector<RoutineId> ready;
    for (auto& r : routines_) {
        if (r.done || !r.h) continue;
        auto& p = r.h.promise();
        bool go = false;
        switch (p.wait) {
        case WaitKind::GameSeconds: go = !endOfFrame && time_.time + 1e-9 >= p.until; break;
        case WaitKind::RealSeconds: go = !endOfFrame && time_.unscaledTime + 1e-9 >= p.until; break;
        // A wait recorded in frame 7 stays closed for the rest of that frame and opens in frame 8.
        case WaitKind::NextFrame: go = !endOfFrame && time_.frameCount > p.frame; break;
        case WaitKind::EndOfFrame: go = endOfFrame; break;
        case WaitKind::Until: go = !endOfFrame && p.predicate && p.predicate(); break;
        case WaitKind::None: break;
        }
        if (go) ready.push_back(r.id);
    }
    for (RoutineId id : ready) {
        auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& x) { return x.id == id; });
        if (it == routines_.end() || it->done || !it->h) continue;
        if (!Alive(it->owner)) { it->h.destroy(); it->h = {}; it->done = true; continue; }
        Resume(*it);
    }
    ReapRoutines();
}

// Frees the frames of stopped routines and drops finished entries. Entries are erased only when no
// routine is executing, so Resume can still find its own entry after nested starts.
void World::ReapRoutines() {
    // Routines marked done while running (they stopped themselves) are freed here.
    if (resuming_) return; // still inside one: the outer resume reaps
    for (auto& r : routines_)
        if (r.done && r.h) { r.h.destroy(); r.h = {}; }
    std::erase_if(routines_, [](auto& x) { return x.done; });
}

} // namespace eng
