/*
 * Ties a callback to an owner's handle so that a group of them can be cancelled together.
 * Scheduling creates one scene object with one component per task, lists it in the thread-local
 * table under the owner, then arms an engine timer. Firing and cancelling both end in cleanUp,
 * which destroys that object once.
 */
#include "match/RunAfter.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {
// Drops the entries of owners that no longer exist and hold nothing pending.
void Prune() {
    for (auto it = RunAfter::Hash.begin(); it != RunAfter::Hash.end();) {
        auto& list = it->second;
        std::erase_if(list, [](const eng::Ref<RunAfter>& r) { return !r; });
        // Both branches yield the following iterator, so erasing an entry during the walk neither
        // skips nor revisits one.
        it = (!eng::IsAlive(it->first.h) && list.empty()) ? RunAfter::Hash.erase(it) : std::next(it);
    }
}
} // namespace

void RunAfter::runAfter(const eng::Tracked* owner, Task task, float time) {
    if (!FK_ASSERT(owner, "a delayed task belongs to an object")) return;
    Prune();
    eng::SceneObject* obj = eng::World::current().CreateObject("RunAfter");
    RunAfter* ra = obj->AddComponent<RunAfter>();
    Hash[OwnerKey{owner->handle()}].emplace_back(ra);
    ra->runTask(owner, std::move(task), time);
}

void RunAfter::removeTasks(const eng::Tracked* owner) {
    if (!FK_ASSERT(owner, "a delayed task belongs to an object")) return;
    auto it = Hash.find(OwnerKey{owner->handle()});
    if (it == Hash.end()) return;
    auto list = it->second; // cleanUp may re-enter through a task
    for (auto& r : list)
        if (RunAfter* ra = r.get()) ra->cleanUp();
    // Looked up again because a re-entrant call may have changed the table and left the earlier
    // iterator stale.
    it = Hash.find(OwnerKey{owner->handle()});
    if (it != Hash.end()) it->second.clear();
}

void RunAfter::removeTask(const eng::Tracked* owner, RunAfter* task) {
    if (!FK_ASSERT(owner, "a delayed task belongs to an object")) return;
    auto it = Hash.find(OwnerKey{owner->handle()});
    if (it == Hash.end()) return;
    std::erase_if(it->second, [task](const eng::Ref<RunAfter>& r) { return !r || r.get() == task; });
}

size_t RunAfter::pendingCount(const eng::Tracked* owner) {
    if (!FK_ASSERT(owner, "a delayed task belongs to an object")) return 0;
    auto it = Hash.find(OwnerKey{owner->handle()});
    if (it == Hash.end()) return 0;
    size_t n = 0;
    // Cancelled tasks are excluded by _done even while their reference still resolves.
    for (auto& r : it->second) if (r && !r->_done) ++n;
    return n;
}

void RunAfter::runTask(const eng::Tracked* owner, Task task, float time) {
    _owner = owner->handle();
    _task = std::move(task);
    Invoke("_runTask", time, [this] { _runTask(); });
}

void RunAfter::_runTask() {
    // A task whose owner has been destroyed is dropped, not run.
    if (_task && eng::IsAlive(_owner)) {
        // Runs a copy, so OnDestroy clearing _task during the call cannot destroy the callable
        // being executed.
        Task t = _task;
        t();
    }
    // Searched for only after the task has run, since the task may itself schedule or cancel and
    // so change the table.
    auto it = Hash.find(OwnerKey{_owner});
    if (it != Hash.end())
        std::erase_if(it->second, [this](const eng::Ref<RunAfter>& r) { return !r || r.get() == this; });
    cleanUp();
}

void RunAfter::cleanUp() {
    // A task that cancels its own owner's tasks arrives here twice, first through removeTasks and
    // again when _runTask finishes; the second call does nothing.
    if (_done) return;
    _done = true;
    CancelInvoke();
    eng::Destroy(&object());
}

void RunAfter::OnDestroy() { _task = nullptr; }
