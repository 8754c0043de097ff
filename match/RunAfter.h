#pragma once
// Delayed tasks grouped by owner: runAfter runs a task once after a delay (game
// time) on a scene object of its own; removeTasks cancels every pending task of an
// owner.  The owner table holds handles, never pointers, and a task whose owner
// has been destroyed is dropped instead of run.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <functional>
#include <map>
#include <tuple>
#include <vector>

class RunAfter : public eng::Component {
public:
    using Task = std::function<void()>;

    struct OwnerKey {
        eng::Handle h;
        bool operator<(const OwnerKey& o) const {
            return std::tie(h.world, h.index, h.generation) < std::tie(o.h.world, o.h.index, o.h.generation);
        }
    };
    /// Owner -> its pending tasks.  An owner's entry stays once made (its list emptied);
    /// entries of destroyed owners are pruned when the table is next written.
    static inline thread_local std::map<OwnerKey, std::vector<eng::Ref<RunAfter>>> Hash;

    /// Schedules `task` to run once after `time` seconds under `owner`.
    static void runAfter(const eng::Tracked* owner, Task task, float time);
    /// Cancels every pending task of `owner`.  An owner without tasks: nothing.
    static void removeTasks(const eng::Tracked* owner);
    /// Drops one pending component from `owner`'s list (does not cancel it).
    static void removeTask(const eng::Tracked* owner, RunAfter* task);
    /// Pending tasks of `owner` (tests, tools).
    static size_t pendingCount(const eng::Tracked* owner);

    eng::Handle _owner;
    Task _task;

    void runTask(const eng::Tracked* owner, Task task, float time);
    void _runTask();
    void cleanUp();

    void OnDestroy() override;

private:
    bool _done = false;
};
