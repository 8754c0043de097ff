#include "tools/sim/Simulator.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "match/DemoShoot.h"
#include "match/DemoShootAI.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include "match/SimpleMatchLogic.h"
#include "scenes/Scenes.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace sim {

namespace {

// ---- how a kick is played ----
// The scene the kicks play in: the match stage with the computer as shooter and keeper.
constexpr const char* kScene = "Demo";
// The turn's wait from the placement to the computer's kick (the demo's own delay, s).
// Nothing moves in it but the keeper settling: it runs in the longest frames the loop allows.
constexpr float kShootAfter = 1.5f;
constexpr float kWaitFrame = 0.2f;
// The flight runs at the game's own frame rate (the steering acts once per frame), in game
// time: during slow motion the frames are made longer in real time so that each still
// covers 1/60 s of game time.  Physics keeps its fixed 0.008 s step throughout.
constexpr float kFlightFrame = 1.0f / 60.0f;
constexpr float kMaxFrame = 0.2f;
// Goal detection decides within about a second of the ball going wide or stalling; a kick
// still undecided after this much game time is counted as a miss (and reported).
constexpr float kMaxKickSeconds = 15.0f;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

Cell CellAt(int index) {
    Cell c;
    c.wall = index % 2 == 1;
    c.shooting = (index / 2) % kShootingLevels;
    c.keeper = index / (2 * kShootingLevels);
    return c;
}

int CellIndex(const Cell& c) { return (c.keeper * kShootingLevels + c.shooting) * 2 + (c.wall ? 1 : 0); }

void Tally::Add(Outcome o) {
    ++kicks;
    if (o == Outcome::Goal) ++goals;
    else if (o == Outcome::Save) ++saves;
    else ++misses;
}

Tally& Tally::operator+=(const Tally& o) {
    kicks += o.kicks;
    goals += o.goals;
    saves += o.saves;
    misses += o.misses;
    undecided += o.undecided;
    return *this;
}

ShootingLevel ShootingLevelAt(int level) {
    // The duel's table, read from a duel controller's defaults so the two never drift apart.
    static const std::vector<ShootingLevel> table = [] {
        const SimpleMatchLogic duel;
        std::vector<ShootingLevel> t;
        for (size_t i = 0; i < duel._curveLevels.size() && i < duel._difficultyShootLevels.size(); ++i)
            t.push_back({duel._curveLevels[i], duel._difficultyShootLevels[i]});
        return t;
    }();
    if (level < 0 || size_t(level) >= table.size()) throw std::out_of_range("shooting level");
    return table[size_t(level)];
}

uint64_t Mix(std::initializer_list<uint64_t> values) {
    uint64_t x = 0x5EED5EED5EED5EEDull;
    uint64_t h = SplitMix(x);
    for (uint64_t v : values) {
        x ^= v + h;
        h = SplitMix(x);
    }
    return h;
}

// ---- one world playing kicks ----

struct KickRunner::State {
    std::unique_ptr<eng::World> world;
    uint64_t finishId = 0, touchId = 0;
    bool decided = false, goal = false, touched = false;
};

KickRunner::KickRunner(uint64_t worldSeed) : s_(std::make_unique<State>()) {
    eng::WorldConfig cfg;
    cfg.seed = worldSeed;
    cfg.headless = true;
    s_->world = std::make_unique<eng::World>(cfg);
    eng::World& w = *s_->world;
    w.log().SetMuted(true);
    w.AddSystem(std::make_unique<eng::InputSystem>());
    RegisterScenes(w);
    if (!w.LoadSceneNow(kScene)) throw std::runtime_error("freekick-sim: no scene \"Demo\"");
    // The runner places the ball and kicks itself: the demo's own turn timer stays off.
    if (DemoShootAI* demo = w.FindComponent<DemoShootAI>(true)) {
        demo->SetAutoShoot(false);
        RunAfter::removeTasks(&demo->object());
    }
    // First activations, and the start-up steps run at the end of the first frame
    // (computer keeper, computer shooter, the keeper's first level).
    w.Frame(kFlightFrame);
    w.Frame(kFlightFrame);
    if (!ShootAI::shareAI || !DemoShoot::share || !GoalKeeperLevel::share || !GoalKeeper::share)
        throw std::runtime_error("freekick-sim: the match scene lacks its shooter, turns or keeper");
    State* st = s_.get();
    st->finishId = GoalDetermine::EventFinishShoot.Add(nullptr, [st](bool isGoal, Area) {
        if (st->decided) return;
        st->decided = true;
        st->goal = isGoal;
    });
    st->touchId = GoalKeeper::EventBallHitGK.Add(nullptr, [st] { st->touched = true; });
}

KickRunner::~KickRunner() {
    GoalDetermine::EventFinishShoot.Remove(s_->finishId);
    GoalKeeper::EventBallHitGK.Remove(s_->touchId);
    s_->world.reset();
}

Outcome KickRunner::Kick(const Cell& cell, uint64_t kickSeed) {
    eng::World& w = *s_->world;
    undecided_ = false;
    const ShootingLevel lv = ShootingLevelAt(cell.shooting);

    // The turn: keeper level, wall, a new random spot (the wall lines up at the ball).
    // The seed goes in after the wall flag: putting the wall up at the old spot draws a
    // number of values that depends on that spot, and the new turn must not.
    GoalKeeperLevel::share->setLevel(cell.keeper);
    DemoShoot::share->SetIsWallKick(cell.wall);
    w.random().Seed(kickSeed);
    DemoShoot::share->Reset(true);
    for (float left = kShootAfter; left > 1e-4f; left -= kWaitFrame) w.Frame(std::min(left, kWaitFrame));

    // The computer's kick with the duel's values for this shooting level.
    s_->decided = s_->goal = s_->touched = false;
    ShootAI::shareAI->shoot(Direction::Both, lv.curveLevel, lv.difficulty);
    for (float t = 0; !s_->decided && t < kMaxKickSeconds; t += kFlightFrame) {
        const float scale = eng::Time::timeScale();
        w.Frame(scale > 0 ? std::min(kMaxFrame, kFlightFrame / scale) : kFlightFrame);
    }
    if (!s_->decided) {
        undecided_ = true;
        return Outcome::Miss;
    }
    if (s_->goal) return Outcome::Goal;
    return s_->touched ? Outcome::Save : Outcome::Miss;
}

// ---- the whole run ----

int64_t KicksInCell(int64_t total, int cell) {
    if (total <= 0) return 0;
    return total / kCells + (cell < total % kCells ? 1 : 0);
}

int64_t RunResult::kicks() const {
    int64_t n = 0;
    for (const Tally& t : cells) n += t.kicks;
    return n;
}

RunResult Run(const RunConfig& cfg) {
    struct Item {
        int cell;
        int64_t first, count;
    };
    std::vector<Item> items;
    for (int c = 0; c < kCells; ++c) {
        const int64_t n = KicksInCell(cfg.kicks, c);
        for (int64_t k = 0; k < n; k += kKicksPerItem) items.push_back({c, k, std::min<int64_t>(kKicksPerItem, n - k)});
    }

    RunResult out;
    out.cells.assign(kCells, Tally{});
    const int threads = int(std::clamp<int64_t>(cfg.threads, 1, std::max<int64_t>(1, int64_t(items.size()))));
    out.threads = threads;
    std::vector<Tally> itemResults(items.size());
    std::vector<double> cpu(size_t(threads), 0.0);
    std::atomic<size_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;

    auto worker = [&](int id) {
        const double cpu0 = ThreadCpuSeconds();
        try {
            for (size_t i = next++; i < items.size() && !failed; i = next++) {
                const Item& it = items[i];
                const Cell cell = CellAt(it.cell);
                KickRunner runner(Mix({cfg.seed, uint64_t(it.cell), uint64_t(it.first), 0xA11CEull}));
                Tally t;
                for (int64_t k = it.first; k < it.first + it.count; ++k) {
                    const uint64_t seed = Mix({cfg.seed, uint64_t(cell.keeper), uint64_t(cell.shooting),
                                               uint64_t(cell.wall), uint64_t(k)});
                    t.Add(runner.Kick(cell, seed));
                    if (runner.lastUndecided()) ++t.undecided;
                    ++done;
                }
                itemResults[i] = t;  // each item is written by the one thread that took it
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) error = std::current_exception();
            failed = true;
        }
        cpu[size_t(id)] = ThreadCpuSeconds() - cpu0;
    };

    const auto wall0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker, i);
    int64_t total = 0;
    for (const Item& it : items) total += it.count;
    if (cfg.progress) {
        while (done < total && !failed) {
            cfg.progress(done, total);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    for (auto& t : pool) t.join();
    if (cfg.progress && !failed) cfg.progress(done, total);
    if (error) std::rethrow_exception(error);
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    for (double c : cpu) out.cpuSeconds += c;
    // Merged in item order: the same sums whichever thread played which item.
    for (size_t i = 0; i < items.size(); ++i) out.cells[size_t(items[i].cell)] += itemResults[i];
    return out;
}

} // namespace sim
