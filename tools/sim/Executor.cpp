#include "tools/sim/Executor.h"
#include "tools/sim/Checkpoint.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sim {

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Every item builds its scene again: megabytes freed and taken back from the thread's
// heap each time.  By default the allocator hands the freed top of a heap back to the
// system and grows it again in small steps, and each of those calls takes the process's
// address-space lock, so the threads queue behind each other (and fault fresh pages in
// again).  The pool's threads keep what they have freed instead.
void KeepFreedMemory() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest allowed: big blocks come from the heap too
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 32 << 20);         // a thread's heap is made ready in one piece
    });
#endif
}

} // namespace

// ---- pool ----

Pool::Pool(int threads) {
    KeepFreedMemory();
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Main(); });
}

Pool::~Pool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void Pool::Start(Take take, Finished finished) {
    {
        std::lock_guard<std::mutex> lock(m_);
        take_ = std::move(take);
        finished_ = std::move(finished);
        error_ = nullptr;
        active_ = int(threads_.size());
        ++round_;
    }
    cv_.notify_all();
}

bool Pool::Busy() const {
    std::lock_guard<std::mutex> lock(m_);
    return active_ > 0;
}

void Pool::Wait() {
    std::unique_lock<std::mutex> lock(m_);
    idle_.wait(lock, [&] { return active_ == 0; });
}

std::exception_ptr Pool::error() const {
    std::lock_guard<std::mutex> lock(m_);
    return error_;
}

void Pool::Main() {
    // The world lives on this thread (its shared instances and events are the thread's).
    std::unique_ptr<KickRunner> runner;
    uint64_t seen = 0;
    for (;;) {
        Take take;
        Finished finished;
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) break;
            seen = round_;
            take = take_;
            finished = finished_;
        }
        try {
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(m_);
                    if (error_) break;
                }
                const std::optional<WorkUnit> u = take();
                if (!u) break;
                const double cpu0 = ThreadCpuSeconds();
                UnitResult r;
                r.id = u->id;
                r.tally = PlayItem(runner, u->seed, *u->tables, u->cell, u->first, u->count);
                r.cpuSeconds = ThreadCpuSeconds() - cpu0;
                finished(r);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_);
            if (!error_) error_ = std::current_exception();
            runner.reset();  // a failed world is not used again
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            if (--active_ == 0) idle_.notify_all();
        }
    }
    runner.reset();
}

// ---- this process alone ----

namespace {

class LocalExecutor : public Executor {
public:
    explicit LocalExecutor(int threads) : pool_(threads) {}

    void Play(const std::vector<WorkUnit>& units, const Done& done, ExecStats& stats) override {
        stats.threads = pool_.threads();
        if (units.empty()) return;
        std::atomic<size_t> next{0};
        std::mutex m;
        std::condition_variable cv;
        std::deque<UnitResult> finished;
        pool_.Start(
            [&]() -> std::optional<WorkUnit> {
                const size_t i = next++;
                if (i >= units.size()) return std::nullopt;
                return units[i];
            },
            [&](const UnitResult& r) {
                {
                    std::lock_guard<std::mutex> lock(m);
                    finished.push_back(r);
                }
                cv.notify_one();
            });
        size_t reported = 0;
        for (;;) {
            std::deque<UnitResult> batch;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return !finished.empty(); });
                batch.swap(finished);
            }
            for (const UnitResult& r : batch) {
                stats.cpuSeconds += r.cpuSeconds;
                done(r);
                ++reported;
            }
            if (reported == units.size()) break;
            if (!pool_.Busy()) {
                std::lock_guard<std::mutex> lock(m);
                if (finished.empty()) break;  // the round ended (a failure) with nothing left to report
            }
        }
        pool_.Wait();
        if (std::exception_ptr e = pool_.error()) std::rethrow_exception(e);
    }

private:
    Pool pool_;
};

} // namespace

std::unique_ptr<Executor> MakeLocalExecutor(int threads) { return std::make_unique<LocalExecutor>(threads); }

// ---- a batch ----

namespace {

// The items of a batch in job, cell and kick order (as PlanItems lists them), a slice at
// a time: a run of any size is never planned in memory at once.
class ItemCursor {
public:
    explicit ItemCursor(const std::vector<Job>& jobs) : jobs_(jobs) {}
    bool Next(Item& it) {
        while (job_ < jobs_.size()) {
            const int64_t n = jobs_[job_].kicks[size_t(cell_)];
            if (first_ < n) {
                it = {int(job_), cell_, first_, int(std::min<int64_t>(kKicksPerItem, n - first_))};
                first_ += kKicksPerItem;
                return true;
            }
            first_ = 0;
            if (++cell_ == kCells) cell_ = 0, ++job_;
        }
        return false;
    }

private:
    const std::vector<Job>& jobs_;
    size_t job_ = 0;
    int cell_ = 0;
    int64_t first_ = 0;
};

constexpr size_t kSliceItems = size_t(1) << 16;

} // namespace

BatchResult PlayBatch(const std::vector<Job>& jobs, uint64_t seed, Executor& exec, Checkpoint* checkpoint,
                      const std::function<void(int64_t, int64_t)>& progress) {
    BatchResult out;
    out.cells.assign(jobs.size(), std::vector<Tally>(kCells));
    for (const Job& j : jobs) out.kicks += j.total();
    ItemCursor cursor(jobs);
    int64_t done = 0;
    bool first = true;
    const auto wall0 = std::chrono::steady_clock::now();
    std::vector<Item> items;
    std::vector<Tally> results;
    std::vector<uint64_t> keys;
    std::vector<WorkUnit> units;
    for (;;) {
        items.clear();
        for (Item it; items.size() < kSliceItems && cursor.Next(it);) items.push_back(it);
        if (items.empty() && !first) break;
        results.assign(items.size(), Tally{});
        keys.assign(items.size(), 0);
        units.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            keys[i] = ItemKey(seed, jobs[size_t(it.job)].tables, it);
            if (checkpoint) {
                if (const Tally* t = checkpoint->Find(keys[i]); t && t->kicks == it.count) {
                    results[i] = *t;
                    out.resumedKicks += it.count;
                    done += it.count;
                    continue;
                }
            }
            units.push_back({i, &jobs[size_t(it.job)].tables, it.cell, it.first, it.count, seed});
        }
        // The fullest items first: the short ones left at the end even out the threads' last
        // items (results are merged by item, so the order they are played in changes nothing).
        std::stable_sort(units.begin(), units.end(),
                         [](const WorkUnit& a, const WorkUnit& b) { return a.count > b.count; });
        if (progress) progress(done, out.kicks);
        first = false;
        exec.Play(units, [&](const UnitResult& r) {
            results[r.id] = r.tally;
            if (checkpoint) checkpoint->Record(keys[r.id], r.tally);
            done += r.tally.kicks;
            if (progress) progress(done, out.kicks);
        }, out.stats);
        // Merged in item order: the same sums whoever played which item.
        for (size_t i = 0; i < items.size(); ++i) out.cells[size_t(items[i].job)][size_t(items[i].cell)] += results[i];
        if (items.size() < kSliceItems) break;
    }
    out.stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return out;
}

RunResult Run(const RunConfig& cfg) {
    Job job;
    job.name = "game";
    job.tables = GameTables();
    for (int c = 0; c < kCells; ++c) job.kicks[size_t(c)] = KicksInCell(cfg.kicks, c);
    int64_t items = 0;  // counted, not planned: --bench may ask for any number of kicks
    for (int64_t k : job.kicks) items += (k + kKicksPerItem - 1) / kKicksPerItem;
    const auto exec = MakeLocalExecutor(int(std::clamp<int64_t>(cfg.threads, 1, std::max<int64_t>(1, items))));
    const BatchResult b = PlayBatch({job}, cfg.seed, *exec, nullptr, cfg.progress);
    RunResult r;
    r.cells = b.cells[0];
    r.cpuSeconds = b.stats.cpuSeconds;
    r.wallSeconds = b.stats.wallSeconds;
    r.threads = b.stats.threads;
    return r;
}

} // namespace sim
