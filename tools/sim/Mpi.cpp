/*
 * Shares the kicks of a run among MPI ranks, or falls back to the local executor when built
 * without FK_SIM_MPI. Rank 0 plays units on its own pool while handing others to the workers,
 * which announce themselves with kHello, receive kWork, answer with kResult or kError and leave on
 * kStop. On each rank the pool threads only play: they put results in an Outbox, and the thread
 * that runs the message loop does the MPI calls. Both ends write and read raw bytes, so the order
 * of the fields is the protocol.
 */
#include "tools/sim/Mpi.h"
#include "tools/sim/Checkpoint.h"
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#ifdef FK_SIM_MPI
#include <mpi.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <fmt/format.h>
#endif

namespace sim {

#ifndef FK_SIM_MPI

MpiSession::MpiSession(int&, char**&) {}
MpiSession::~MpiSession() = default;
std::unique_ptr<Executor> MakeMpiExecutor(MpiSession&, int threads) { return MakeLocalExecutor(threads); }
int RunMpiWorker(MpiSession&, int) { return 0; }

#else

namespace {

// kWork and kStop go from rank 0 to the workers, the other three from a worker to rank 0.
enum Tag : int { kHello = 1, kWork = 2, kResult = 3, kError = 4, kStop = 5 };

// Looks for variables that MPI launchers set; their values do not matter. Without one of them MPI
// is never initialised, so the program can also be started directly.
bool Launched() {
    for (const char* v : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"})
        if (std::getenv(v)) return true;
    return false;
}

void Sleep() { std::this_thread::sleep_for(std::chrono::microseconds(500)); }

// ---- messages: plain bytes, the same machine type on every rank is assumed (one build) ----

struct Writer {
    std::vector<char> b;
    // Copies the object's bytes as they lie in memory, so T must be plain data without pointers or
    // containers.
    template <class T> void Put(const T& v) {
        const char* p = reinterpret_cast<const char*>(&v);
        b.insert(b.end(), p, p + sizeof v);
    }
};
// Refers to the message without copying it, so the buffer must outlive the reader.
struct Reader {
    const std::vector<char>& b;
    size_t pos = 0;
    template <class T> T Get() {
        if (pos + sizeof(T) > b.size()) throw std::runtime_error("freekick-sim: short MPI message");
        T v;
        // A value may start at any byte of the message, so it is copied out instead of read
        // through a cast pointer, which could be misaligned.
        std::memcpy(&v, b.data() + pos, sizeof v);
        pos += sizeof v;
        return v;
    }
};

// GetTables must read in exactly this order. Only the shooter rows carry a count; the other tables
// have the same length on both sides.
void PutTables(Writer& w, const Tables& t) {
    for (const KeeperRow& r : t.keeper) w.Put(r);
    w.Put(uint32_t(t.shooter.size()));
    for (const ShooterRow& r : t.shooter) w.Put(r);
    for (const ShootingLevel& s : t.shooting) w.Put(s);
    w.Put(uint8_t(t.shooterModel));
    for (float s : t.playerSpread) w.Put(s);
    for (float s : t.playerHeightSpread) w.Put(s);
}
Tables GetTables(Reader& r) {
    Tables t;
    for (KeeperRow& k : t.keeper) k = r.Get<KeeperRow>();
    const uint32_t n = r.Get<uint32_t>();
    if (n > 1000) throw std::runtime_error("freekick-sim: bad MPI message");
    for (uint32_t i = 0; i < n; ++i) t.shooter.push_back(r.Get<ShooterRow>());
    for (ShootingLevel& s : t.shooting) s = r.Get<ShootingLevel>();
    const uint8_t model = r.Get<uint8_t>();
    // Checked before the cast, so that no value above Player becomes a Shooter.
    if (model > uint8_t(Shooter::Player)) throw std::runtime_error("freekick-sim: bad MPI message");
    t.shooterModel = Shooter(model);
    for (float& s : t.playerSpread) s = r.Get<float>();
    for (float& s : t.playerHeightSpread) s = r.Get<float>();
    return t;
}

// When MPI_Send returns the buffer may be reused, so callers can let their Writer go at once.
void Send(const Writer& w, int to, int tag) {
    MPI_Send(w.b.data(), int(w.b.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

// A message waiting from `from` (or any rank), received; false when none.
bool Poll(int from, int& source, int& tag, std::vector<char>& body) {
    int flag = 0;
    MPI_Status st;
    // The probe does not wait. The receive then names the source and tag it found, so it takes the
    // very message whose size was measured, even when several ranks have sent.
    MPI_Iprobe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
    if (!flag) return false;
    int n = 0;
    MPI_Get_count(&st, MPI_BYTE, &n);
    body.resize(size_t(n));
    MPI_Recv(body.data(), n, MPI_BYTE, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    source = st.MPI_SOURCE;
    tag = st.MPI_TAG;
    return true;
}

// Results waiting to be reported on the talking thread.
struct Outbox {
    std::mutex m;
    std::deque<UnitResult> q;
    void Push(const UnitResult& r) {
        std::lock_guard<std::mutex> lock(m);
        q.push_back(r);
    }
    // Swaps the whole queue out, so the lock is not held while the results are reported or sent.
    std::deque<UnitResult> Take() {
        std::lock_guard<std::mutex> lock(m);
        std::deque<UnitResult> out;
        out.swap(q);
        return out;
    }
};

class MpiExecutor : public Executor {
public:
    MpiExecutor(MpiSession& s, int threads) : session_(s), pool_(threads) {}
    // Tells the workers to leave their loops. This needs MPI still running, so the executor must
    // be destroyed before the session, whose destructor finalises it.
    ~MpiExecutor() override {
        Writer w;
        for (int r = 1; r < session_.size(); ++r) Send(w, r, kStop);
    }

    // Plays all units and calls `done` on the calling thread, for local and remote results alike.
    // Units are taken on demand rather than dealt out beforehand, so a faster rank gets more of
    // them.
    void Play(const std::vector<WorkUnit>& units, const Done& done, ExecStats& stats) override {
        stats.threads = pool_.threads();
        stats.ranks = session_.size();
        if (units.empty()) return;
        // Sent with each item and returned with its result, so that a late answer to an earlier
        // call is not counted in this one.
        ++round_;
        std::atomic<size_t> next{0};  // shared by this rank's threads and the other ranks
        Outbox local;
        pool_.Start(
            [&]() -> std::optional<WorkUnit> {
                // The atomic step gives each index to one taker only. The counter may run past the
                // end, hence the test for >= and not ==.
                const size_t i = next++;
                if (i >= units.size()) return std::nullopt;
                return units[i];
            },
            [&](const UnitResult& r) { local.Push(r); });
        std::map<int, int> inHand;  // rank -> items sent and not yet back
        size_t reported = 0;
        std::string failure;
        auto report = [&](const UnitResult& r) {
            stats.cpuSeconds += r.cpuSeconds;
            done(r);
            ++reported;
        };
        // Each pass reports local results, reads the waiting messages, refills the other ranks and
        // looks for a pool error; it sleeps only when it found nothing to do.
        while (reported < units.size() && failure.empty()) {
            bool busy = false;
            for (const UnitResult& r : local.Take()) {
                report(r);
                busy = true;
            }
            int source = 0, tag = 0;
            std::vector<char> body;
            while (Poll(MPI_ANY_SOURCE, source, tag, body)) {
                busy = true;
                Reader rd{body};
                if (tag == kHello) {
                    const int threads = rd.Get<int>();
                    // A rank of another build or with other assets would play other kicks
                    // under the same keys: it gets no work, and the run stops.
                    const uint64_t build = rd.Get<uint64_t>();
                    if (build != BuildFingerprint()) {
                        failure = fmt::format("rank {} runs another build of freekick-sim or has other assets "
                                              "(build {:016x}, rank 0's {:016x})", source, build, BuildFingerprint());
                        next = units.size();  // this rank's threads stop taking items too
                        continue;
                    }
                    // Two items per thread let a worker start the next one without waiting for a
                    // message: 8 threads may hold 16. Kept in a member because a worker says hello
                    // once, while Play may run many times.
                    capacity_[source] = 2 * std::max(1, threads);
                } else if (tag == kResult) {
                    const uint64_t round = rd.Get<uint64_t>();
                    UnitResult r;
                    r.id = rd.Get<uint64_t>();
                    r.tally = rd.Get<Tally>();
                    r.cpuSeconds = rd.Get<double>();
                    if (round != round_) throw std::runtime_error("freekick-sim: a result from an earlier round");
                    // Frees a place that the loop below can fill in this same pass.
                    --inHand[source];
                    report(r);
                } else if (tag == kError) {
                    failure = fmt::format("rank {}: {}", source, std::string(body.begin(), body.end()));
                }
            }
            // Hand out items to every rank with room for more.
            for (auto& [rank, cap] : capacity_) {
                while (inHand[rank] < cap) {
                    const size_t i = next++;
                    if (i >= units.size()) break;
                    const WorkUnit& u = units[i];
                    Writer w;
                    // The worker reads these fields in the same order. The tables travel with each
                    // item, since a pointer means nothing on another rank.
                    w.Put(round_);
                    w.Put(uint64_t(u.id));
                    w.Put(int32_t(u.cell));
                    w.Put(int32_t(u.count));
                    w.Put(int64_t(u.first));
                    w.Put(uint64_t(u.seed));
                    PutTables(w, *u.tables);
                    Send(w, rank, kWork);
                    ++inHand[rank];
                    busy = true;
                }
            }
            if (std::exception_ptr e = pool_.error()) {
                pool_.Wait();
                std::rethrow_exception(e);
            }
            if (!busy) Sleep();
        }
        // The pool's two callbacks refer to `next`, `local` and `units`, so its threads must be
        // done with them before this call returns.
        pool_.Wait();
        if (!failure.empty()) throw std::runtime_error(failure);
        // Catches an error raised after the loop last looked.
        if (std::exception_ptr e = pool_.error()) std::rethrow_exception(e);
    }

private:
    MpiSession& session_;
    Pool pool_;
    uint64_t round_ = 0;
    std::map<int, int> capacity_;  // rank -> items it may hold (two per thread)
};

} // namespace

MpiSession::MpiSession(int& argc, char**& argv) {
    if (!Launched()) return;
    int provided = 0;
    // FUNNELED: only the thread that initialised MPI may call it, which is why pool threads never
    // send anything themselves.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    active_ = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
    MPI_Comm local;
    // Groups the ranks that can share memory, that is, those on the same machine. Only the size of
    // the group is kept.
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &local);
    MPI_Comm_size(local, &local_);
    MPI_Comm_free(&local);
}

MpiSession::~MpiSession() {
    if (active_) MPI_Finalize();
}

std::unique_ptr<Executor> MakeMpiExecutor(MpiSession& session, int threads) {
    return std::make_unique<MpiExecutor>(session, threads);
}

// Runs until kStop arrives. Messages from rank 0 fill `queue`, the pool threads empty it, and
// finished units come back through `out` to be sent from this thread.
int RunMpiWorker(MpiSession&, int threads) {
    Pool pool(threads);
    {
        Writer w;
        w.Put(int(pool.threads()));
        w.Put(uint64_t(BuildFingerprint()));
        Send(w, 0, kHello);
    }
    // Owns the tables a queued unit points to, and keeps the unit's original id and round for the
    // reply. The entry must stay in `held` until the unit has been played.
    struct Held {
        WorkUnit unit;
        uint64_t round;
        std::unique_ptr<Tables> tables;
    };
    std::mutex m;
    std::condition_variable cv;
    std::deque<WorkUnit> queue;
    std::map<size_t, Held> held;  // by (round, id) folded into one key below
    // Gives each item its own key for as long as this worker runs, so equal ids from different
    // rounds cannot collide in `held`.
    uint64_t nextKey = 0;
    bool stop = false;
    Outbox out;
    pool.Start(
        [&]() -> std::optional<WorkUnit> {
            std::unique_lock<std::mutex> lock(m);
            // After a stop the items still queued are handed out first; a thread gets nullopt only
            // once the queue is empty.
            cv.wait(lock, [&] { return stop || !queue.empty(); });
            if (queue.empty()) return std::nullopt;
            WorkUnit u = queue.front();
            queue.pop_front();
            return u;
        },
        [&](const UnitResult& r) { out.Push(r); });
    bool failed = false;
    for (;;) {
        bool busy = false;
        for (const UnitResult& r : out.Take()) {
            Held h;
            {
                std::lock_guard<std::mutex> lock(m);
                // The entry is there: it is stored before its unit is queued, under the same lock.
                // From here on r.id is the local key, so the reply takes rank 0's id from the held
                // unit.
                auto it = held.find(r.id);
                h = std::move(it->second);
                held.erase(it);
            }
            Writer w;
            w.Put(h.round);
            w.Put(uint64_t(h.unit.id));
            w.Put(r.tally);
            w.Put(r.cpuSeconds);
            Send(w, 0, kResult);
            busy = true;
        }
        // The error is sent once. The loop then keeps running, because the worker must still
        // receive kStop.
        if (!failed) {
            if (std::exception_ptr e = pool.error()) {
                std::string what = "a kick failed";
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& ex) {
                    what = ex.what();
                } catch (...) {
                }
                Writer w;
                w.b.assign(what.begin(), what.end());
                Send(w, 0, kError);
                failed = true;
            }
        }
        int source = 0, tag = 0;
        std::vector<char> body;
        while (Poll(0, source, tag, body)) {
            busy = true;
            if (tag == kStop) {
                std::lock_guard<std::mutex> lock(m);
                // Set under the lock, so a thread between its test and its wait cannot miss the
                // wake-up. The break leaves only the message loop; the test further down ends the
                // outer one.
                stop = true;
                cv.notify_all();
                break;
            }
            if (tag != kWork) continue;
            Reader rd{body};
            Held h;
            h.round = rd.Get<uint64_t>();
            h.unit.id = rd.Get<uint64_t>();
            h.unit.cell = rd.Get<int32_t>();
            h.unit.count = rd.Get<int32_t>();
            h.unit.first = rd.Get<int64_t>();
            h.unit.seed = rd.Get<uint64_t>();
            h.tables = std::make_unique<Tables>(GetTables(rd));
            // Checked before queueing: the cell must lie in 0 to kCells - 1 and the count in 1 to
            // kKicksPerItem.
            if (h.unit.cell < 0 || h.unit.cell >= kCells || h.unit.count < 1 || h.unit.count > kKicksPerItem)
                throw std::runtime_error("freekick-sim: bad MPI work item");
            WorkUnit local = h.unit;
            // The tables live on the heap, so this pointer stays good when `h` is moved into the
            // map below.
            local.tables = h.tables.get();
            local.id = nextKey++;
            {
                std::lock_guard<std::mutex> lock(m);
                held.emplace(local.id, std::move(h));
                queue.push_back(local);
            }
            cv.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(m);
            if (stop) break;
        }
        if (!busy) Sleep();
    }
    pool.Wait();
    return 0;
}

#endif

} // namespace sim
