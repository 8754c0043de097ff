#include "tools/sim/Simulator.h"
#include "engine/animation/Controller.h"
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
#include "tools/sim/PlayerShooter.h"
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

// The dive states whose rate a table's diveSpeed sets, on the keeper's and the clone's controllers.
constexpr const char* kDiveStates[] = {"save", "save center"};

// The rate `c`'s dive plays at (0 when it has no dive).
float DiveSpeedOf(const eng::anim::Controller* c) {
    const int s = c ? c->FindState("save") : -1;
    return s >= 0 ? c->states[size_t(s)].speed : 0.0f;
}

// `c` with its dives `factor` times as fast: a copy, since the parsed controllers are
// shared by every world of the process and only ever read.
std::shared_ptr<const eng::anim::Controller> WithDivesFaster(const std::shared_ptr<const eng::anim::Controller>& c,
                                                             float factor) {
    if (!c || factor <= 0 || factor == 1) return c;
    auto copy = std::make_shared<eng::anim::Controller>(*c);
    for (const char* name : kDiveStates) {
        const int s = copy->FindState(name);
        if (s >= 0) copy->states[size_t(s)].speed *= factor;
    }
    return copy;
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
    if (level < 0 || level >= kShootingLevels) throw std::out_of_range("shooting level");
    return GameTables().shooting[size_t(level)];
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
    Tables tables;
    bool hasTables = false;  ///< false: the scene keeps the game's own
    uint64_t finishId = 0, touchId = 0;
    bool decided = false, goal = false, touched = false;
};

KickRunner::KickRunner(uint64_t worldSeed, const Tables* tables) : s_(std::make_unique<State>()) {
    eng::WorldConfig cfg;
    cfg.seed = worldSeed;
    cfg.headless = true;
    s_->world = std::make_unique<eng::World>(cfg);
    eng::World& w = *s_->world;
    w.log().SetMuted(true);
    w.AddSystem(std::make_unique<eng::InputSystem>());
    RegisterScenes(w);
    Build(tables);
}

KickRunner::~KickRunner() {
    GoalDetermine::EventFinishShoot.Remove(s_->finishId);
    GoalKeeper::EventBallHitGK.Remove(s_->touchId);
    s_->world.reset();
}

void KickRunner::Restart(uint64_t worldSeed, const Tables* tables) {
    eng::World& w = *s_->world;
    // The clock and the random source as a new world has them; the scene load below
    // replaces every object (nothing in this scene survives a load) and the physics world.
    w.time() = eng::TimeState{};
    w.random().Seed(worldSeed);
    Build(tables);
}

void KickRunner::Build(const Tables* tables) {
    eng::World& w = *s_->world;
    State* st = s_.get();
    // Listeners join after the scene's own, as in a new world.
    GoalDetermine::EventFinishShoot.Remove(st->finishId);
    GoalKeeper::EventBallHitGK.Remove(st->touchId);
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
    st->finishId = GoalDetermine::EventFinishShoot.Add(nullptr, [st](bool isGoal, Area) {
        if (st->decided) return;
        st->decided = true;
        st->goal = isGoal;
    });
    st->touchId = GoalKeeper::EventBallHitGK.Add(nullptr, [st] { st->touched = true; });
    if (tables) {
        // Into the components that read them; each kick's setLevel passes the keeper row on.
        st->tables = *tables;
        GoalKeeperLevel& level = *GoalKeeperLevel::share;
        for (int k = 0; k < kKeeperLevels; ++k) {
            const KeeperRow& r = tables->keeper[size_t(k)];
            level._levels[size_t(k)] = LevelGK(r.responsive, r.flyDistance, r.moveSpeed);
            // The clone's dive sets the window; the keeper's own dive keeps its lead on it.
            if (size_t(k) < level._animatorControllers.size() && size_t(k) < level._animatorControllerClones.size()) {
                const float now = DiveSpeedOf(level._animatorControllerClones[size_t(k)].get());
                const float factor = r.diveSpeed > 0 && now > 0 ? r.diveSpeed / now : 1.0f;
                level._animatorControllers[size_t(k)] = WithDivesFaster(level._animatorControllers[size_t(k)], factor);
                level._animatorControllerClones[size_t(k)] =
                    WithDivesFaster(level._animatorControllerClones[size_t(k)], factor);
            }
        }
        ShootAI::shareAI->dataShootAI.clear();
        for (const ShooterRow& r : tables->shooter)
            ShootAI::shareAI->dataShootAI.push_back({r.distance, r.yMidMin, r.yEndMinWhenMidMin, r.yEndMaxWhenMidMin,
                                                      r.yMidMax, r.yEndMinWhenMidMax, r.yEndMaxWhenMidMax});
    }
    st->hasTables = tables != nullptr;
}

// Reads the keeper's dive windows by setting each level in turn: use it on a world
// that plays no more kicks.
Tables KickRunner::SceneTables() const {
    Tables t;
    GoalKeeperLevel& level = *GoalKeeperLevel::share;
    GoalKeeper& keeper = *GoalKeeper::share;
    for (int k = 0; k < kKeeperLevels; ++k) {
        const LevelGK& l = level._levels[size_t(k)];
        // The dive window is not in the record: setLevel writes it into the keeper.
        level.setLevel(k);
        const float speed = size_t(k) < level._animatorControllerClones.size()
                                ? DiveSpeedOf(level._animatorControllerClones[size_t(k)].get())
                                : 0.0f;
        t.keeper[size_t(k)] = {l._responsive, l._moveSpeed, l._flyDistance, keeper._delayFactor, speed};
    }
    for (const ShootAI::DataShootAI& r : ShootAI::shareAI->dataShootAI)
        t.shooter.push_back({r._distance, r._yMid_Min, r._yEnd_Min_When_Mid_Min, r._yEnd_Max_When_Mid_Min, r._yMid_Max,
                             r._yEnd_Min_When_Mid_Max, r._yEnd_Max_When_Mid_Max});
    // The duel's shooting levels, from a duel controller's defaults.
    const SimpleMatchLogic duel;
    for (int i = 0; i < kShootingLevels; ++i) {
        if (size_t(i) >= duel._curveLevels.size() || size_t(i) >= duel._difficultyShootLevels.size())
            throw std::runtime_error("freekick-sim: the duel has fewer than four shooting levels");
        t.shooting[size_t(i)] = {duel._curveLevels[size_t(i)], duel._difficultyShootLevels[size_t(i)]};
    }
    return t;
}

const Tables& GameTables() {
    static const Tables tables = [] {
        // Read in a world of its own on a thread of its own, so no caller's world is touched.
        Tables t;
        std::exception_ptr error;
        std::thread([&] {
            try {
                KickRunner r(1);
                t = r.SceneTables();
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        if (error) std::rethrow_exception(error);
        return t;
    }();
    return tables;
}

Outcome KickRunner::Kick(const Cell& cell, uint64_t kickSeed) {
    eng::World& w = *s_->world;
    undecided_ = false;
    const ShootingLevel lv =
        s_->hasTables ? s_->tables.shooting.at(size_t(cell.shooting)) : ShootingLevelAt(cell.shooting);

    // The turn: keeper level, wall, a new random spot (the wall lines up at the ball).
    // The seed goes in after the wall flag: putting the wall up at the old spot draws a
    // number of values that depends on that spot, and the new turn must not.
    GoalKeeperLevel::share->setLevel(cell.keeper);
    if (s_->hasTables) GoalKeeper::share->_delayFactor = s_->tables.keeper.at(size_t(cell.keeper)).delayFactor;
    DemoShoot::share->SetIsWallKick(cell.wall);
    w.random().Seed(kickSeed);
    DemoShoot::share->Reset(true);
    for (float left = kShootAfter; left > 1e-4f; left -= kWaitFrame) w.Frame(std::min(left, kWaitFrame));

    // The computer's kick with this shooting level's bend and aim, or a person's with its aim error.
    s_->decided = s_->goal = s_->touched = false;
    if (s_->hasTables && s_->tables.shooterModel == Shooter::Player)
        ShootLikeAPlayer(*ShootAI::shareAI, s_->tables.playerSpread.at(size_t(cell.shooting)),
                         s_->tables.playerHeightSpread.at(size_t(cell.shooting)));
    else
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

// ---- jobs and items ----

int64_t Job::total() const {
    int64_t n = 0;
    for (int64_t k : kicks) n += k;
    return n;
}

std::vector<int64_t> SpreadKicks(int64_t total, const std::vector<int>& cells) {
    std::vector<int64_t> out(kCells, 0);
    if (cells.empty() || total <= 0) return out;
    const int64_t n = int64_t(cells.size());
    for (int64_t i = 0; i < n; ++i) out[size_t(cells[size_t(i)])] += total / n + (i < total % n ? 1 : 0);
    return out;
}

std::vector<int> CellsOf(Walls walls) {
    std::vector<int> out;
    for (int c = 0; c < kCells; ++c) {
        const bool wall = CellAt(c).wall;
        if (walls == Walls::Both || (walls == Walls::On) == wall) out.push_back(c);
    }
    return out;
}

std::vector<Item> PlanItems(const std::vector<Job>& jobs) {
    std::vector<Item> items;
    for (size_t j = 0; j < jobs.size(); ++j)
        for (int c = 0; c < kCells; ++c) {
            const int64_t n = jobs[j].kicks[size_t(c)];
            for (int64_t k = 0; k < n; k += kKicksPerItem)
                items.push_back({int(j), c, k, int(std::min<int64_t>(kKicksPerItem, n - k))});
        }
    return items;
}

uint64_t ItemKey(uint64_t seed, const Tables& tables, const Item& item) {
    return Mix({seed, tables.Fingerprint(), uint64_t(item.cell), uint64_t(item.first), uint64_t(item.count)});
}

Tally PlayItem(std::unique_ptr<KickRunner>& runner, uint64_t seed, const Tables& tables, int cellIndex, int64_t first,
               int count) {
    const Cell cell = CellAt(cellIndex);
    const uint64_t worldSeed = Mix({seed, uint64_t(cellIndex), uint64_t(first), 0xA11CEull});
    if (!runner) runner = std::make_unique<KickRunner>(worldSeed, &tables);
    else runner->Restart(worldSeed, &tables);
    Tally t;
    for (int64_t k = first; k < first + count; ++k) {
        const uint64_t s = Mix({seed, uint64_t(cell.keeper), uint64_t(cell.shooting), uint64_t(cell.wall), uint64_t(k)});
        t.Add(runner->Kick(cell, s));
        if (runner->lastUndecided()) ++t.undecided;
    }
    return t;
}

// ---- the plain run ----

int64_t KicksInCell(int64_t total, int cell) {
    if (total <= 0) return 0;
    return total / kCells + (cell < total % kCells ? 1 : 0);
}

int64_t RunResult::kicks() const {
    int64_t n = 0;
    for (const Tally& t : cells) n += t.kicks;
    return n;
}

} // namespace sim
