#pragma once
// The balancing simulator: computer kicks (the AI shooter) in the real headless
// match scene, with the real keeper, wall and physics, against every keeper
// level and every shooting level of the duel, with and without the wall.
//
// Work is cut into items of a fixed number of kicks of one cell (keeper level,
// shooting level, wall) of one job (a set of tuning tables).  Each item starts
// from a freshly built match scene (a thread keeps its world and rebuilds only the
// scene; the parsed animations and sounds are shared by every world), and every
// kick seeds the world's random source from (seed, cell, kick index).  So an
// item's results depend on nothing but those and its tables, and the merged
// results are the same whatever the number of threads or processes.
#include "tools/sim/Tables.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kCells = kKeeperLevels * kShootingLevels * 2;
/// Kicks per work item.  Fixed, so the split never depends on threads or processes.
inline constexpr int kKicksPerItem = 16;

/// One combination the simulator plays.
struct Cell {
    int keeper = 0;
    int shooting = 0;
    bool wall = false;
};
/// Cell number i <-> combination: keeper major, then shooting level, then wall (off, on).
Cell CellAt(int index);
int CellIndex(const Cell& c);

enum class Outcome { Goal, Save, Miss };

/// What the kicks of one cell (or a sum of cells) came to.
struct Tally {
    int64_t kicks = 0, goals = 0, saves = 0, misses = 0;
    int64_t undecided = 0;  ///< kicks that ran out of time undecided (counted as misses too)
    void Add(Outcome o);
    Tally& operator+=(const Tally& o);
    bool operator==(const Tally& o) const = default;
};

/// The game's bend and aim of a duel shooting level.
ShootingLevel ShootingLevelAt(int level);

/// Plays kicks one after another in one headless match world (the "Demo" scene with
/// its own turn timer switched off: the runner places the ball and kicks itself).
/// The world belongs to the thread that made the runner; use it on that thread only.
class KickRunner {
public:
    /// Builds the world and its scene; `tables` (copied) replace the scene's own, null
    /// keeps the game's.
    explicit KickRunner(uint64_t worldSeed, const Tables* tables = nullptr);
    ~KickRunner();
    KickRunner(const KickRunner&) = delete;
    KickRunner& operator=(const KickRunner&) = delete;

    /// Builds the scene again in the same world, from the same start as a new runner
    /// (time, random source and every scene object fresh), with `tables` as above.
    void Restart(uint64_t worldSeed, const Tables* tables = nullptr);

    /// One computer kick: set the keeper level and the wall, place the ball at a random
    /// spot as the game does, wait the turn's 1.5 s, kick, and play until goal detection
    /// decides.  The world's random source is seeded with `kickSeed` before the placement.
    Outcome Kick(const Cell& cell, uint64_t kickSeed);
    /// True when the last kick ran out of time without a decision.
    bool lastUndecided() const { return undecided_; }
    /// The tables the scene's components hold (sets every keeper level in turn to read
    /// the dive windows: for a runner that plays no more kicks).
    Tables SceneTables() const;

private:
    void Build(const Tables* tables);
    struct State;
    std::unique_ptr<State> s_;
    bool undecided_ = false;
};

/// A 64-bit mix of the values (splitmix64 steps); the seed of one kick or world.
uint64_t Mix(std::initializer_list<uint64_t> values);

/// Which wall settings a job plays.
enum class Walls { Both, Off, On };

/// One set of tables and the kicks to play with it, per cell.
struct Job {
    std::string name;
    Tables tables;
    std::vector<int64_t> kicks = std::vector<int64_t>(kCells, 0);  ///< per cell
    int64_t total() const;
};
/// `total` kicks spread evenly over `cells` (the first get one more), in a kCells vector.
std::vector<int64_t> SpreadKicks(int64_t total, const std::vector<int>& cells);
/// Every cell, or those of one wall setting.
std::vector<int> CellsOf(Walls walls);

/// A work item: kicks [first, first + count) of one cell of one job.
struct Item {
    int job = 0;
    int cell = 0;
    int64_t first = 0;
    int count = 0;
};
/// The items of every job, in job, cell and kick order.
std::vector<Item> PlanItems(const std::vector<Job>& jobs);
/// What an item's result depends on, as one number (the checkpoint's key).
uint64_t ItemKey(uint64_t seed, const Tables& tables, const Item& item);

/// Plays one item in `runner` (made on first use, then rebuilt for each item).
Tally PlayItem(std::unique_ptr<KickRunner>& runner, uint64_t seed, const Tables& tables, int cell, int64_t first,
               int count);

// ---- the plain run over every cell with the game's tables ----

struct RunConfig {
    int64_t kicks = 20000;  ///< total over every cell
    uint64_t seed = 1;
    int threads = 1;
    /// Called now and then from the calling thread with kicks done and total.
    std::function<void(int64_t done, int64_t total)> progress;
};

struct RunResult {
    std::vector<Tally> cells;   ///< kCells entries, in CellIndex order
    double cpuSeconds = 0;      ///< CPU time of the threads playing kicks, summed
    double wallSeconds = 0;
    int threads = 1;
    int ranks = 1;              ///< processes (MPI ranks) that played
    int64_t kicks() const;
};

/// Kicks per cell for a total: spread evenly, the first cells get one more.
int64_t KicksInCell(int64_t total, int cell);

/// Plays `kicks` kicks over every cell on `threads` threads (each with its own world).
RunResult Run(const RunConfig& cfg);

} // namespace sim
