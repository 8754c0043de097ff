#pragma once
// Playing work items: a pool of threads, each keeping its own match world from item
// to item, and executors that feed it (this process alone, or MPI ranks).  Every
// finished item is reported to the caller's thread with its index, so results can
// be merged in item order whoever played them.
#include "tools/sim/Simulator.h"
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

/// One item to play: its tables stay alive until it is reported.
struct WorkUnit {
    size_t id = 0;
    const Tables* tables = nullptr;
    int cell = 0;
    int64_t first = 0;
    int count = 0;
    uint64_t seed = 0;
};
struct UnitResult {
    size_t id = 0;
    Tally tally;
    double cpuSeconds = 0;  ///< CPU time of the thread while it played the item
};

/// Threads that each keep a KickRunner (a world) for as long as the pool lives.
class Pool {
public:
    using Take = std::function<std::optional<WorkUnit>()>;
    using Finished = std::function<void(const UnitResult&)>;
    explicit Pool(int threads);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    int threads() const { return int(threads_.size()); }

    /// Starts a round: each thread calls `take` (from its own thread; it may block)
    /// until it gives none, plays the unit and passes the result to `finished` (also
    /// from its thread).  A thread that fails stops taking; see error().
    void Start(Take take, Finished finished);
    /// True while some thread is still in the round.
    bool Busy() const;
    /// Waits for the end of the round.
    void Wait();
    /// The first failure of the round, if any.
    std::exception_ptr error() const;

private:
    void Main();
    mutable std::mutex m_;
    std::condition_variable cv_, idle_;
    Take take_;
    Finished finished_;
    uint64_t round_ = 0;
    int active_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

struct ExecStats {
    double cpuSeconds = 0;   ///< CPU time of the threads while they played items
    double wallSeconds = 0;
    int threads = 1;         ///< threads per process
    int ranks = 1;           ///< processes
};

/// Plays items and reports each to the calling thread.
class Executor {
public:
    using Done = std::function<void(const UnitResult&)>;
    virtual ~Executor() = default;
    /// Plays `units` (in any order, on any threads); `done` is called on the calling
    /// thread once per unit as it finishes.  Adds to `stats`.  Throws the first failure.
    virtual void Play(const std::vector<WorkUnit>& units, const Done& done, ExecStats& stats) = 0;
};

/// This process's threads only.
std::unique_ptr<Executor> MakeLocalExecutor(int threads);

/// The results that a batch of jobs came to.
struct BatchResult {
    std::vector<std::vector<Tally>> cells;  ///< per job, kCells entries
    ExecStats stats;
    int64_t kicks = 0;         ///< kicks in the batch
    int64_t resumedKicks = 0;  ///< of which taken from a checkpoint
};

class Checkpoint;
/// Plays every item of `jobs` with `seed`: items found in `checkpoint` are taken from
/// it, the others are played and recorded in it as they finish.  `progress` (kicks
/// done, total) is called on the calling thread.
BatchResult PlayBatch(const std::vector<Job>& jobs, uint64_t seed, Executor& exec, Checkpoint* checkpoint,
                      const std::function<void(int64_t, int64_t)>& progress);

} // namespace sim
