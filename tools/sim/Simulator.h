#pragma once
// The balancing simulator: computer kicks (the AI shooter) in the real headless
// match scene, with the real keeper, wall and physics, against every keeper
// level and every shooting level of the duel, with and without the wall.
//
// Work is cut into items of a fixed number of kicks of one cell (keeper level,
// shooting level, wall).  Each item plays in a world of its own, built on the
// thread that takes it, and every kick seeds the world's random source from
// (seed, cell, kick index).  So an item's results depend on nothing but those,
// and the merged results are the same whatever the number of threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

inline constexpr int kKeeperLevels = 14;   ///< keeper levels 0..13
inline constexpr int kShootingLevels = 4;  ///< the duel's shooting levels 0..3
inline constexpr int kCells = kKeeperLevels * kShootingLevels * 2;
/// Kicks per work item (per world).  Fixed, so the split never depends on the threads.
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

/// Bend strength and aim difficulty of a duel shooting level (the duel's own table).
struct ShootingLevel {
    float curveLevel = 0;
    float difficulty = 0;
};
ShootingLevel ShootingLevelAt(int level);

/// Plays kicks one after another in one headless match world (the "Demo" scene with
/// its own turn timer switched off: the runner places the ball and kicks itself).
/// Builds and uses the calling thread's world; use it on one thread only.
class KickRunner {
public:
    explicit KickRunner(uint64_t worldSeed);
    ~KickRunner();
    KickRunner(const KickRunner&) = delete;
    KickRunner& operator=(const KickRunner&) = delete;

    /// One computer kick: set the keeper level and the wall, place the ball at a random
    /// spot as the game does, wait the turn's 1.5 s, kick, and play until goal detection
    /// decides.  The world's random source is seeded with `kickSeed` before the placement.
    Outcome Kick(const Cell& cell, uint64_t kickSeed);
    /// True when the last kick ran out of time without a decision.
    bool lastUndecided() const { return undecided_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    bool undecided_ = false;
};

/// A 64-bit mix of the values (splitmix64 steps); the seed of one kick or world.
uint64_t Mix(std::initializer_list<uint64_t> values);

struct RunConfig {
    int64_t kicks = 20000;  ///< total over every cell
    uint64_t seed = 1;
    int threads = 1;
    /// Called now and then from the calling thread with kicks done and total.
    std::function<void(int64_t done, int64_t total)> progress;
};

struct RunResult {
    std::vector<Tally> cells;   ///< kCells entries, in CellIndex order
    double cpuSeconds = 0;      ///< CPU time of every worker thread, summed
    double wallSeconds = 0;
    int threads = 1;
    int64_t kicks() const;
};

/// Kicks per cell for a total: spread evenly, the first cells get one more.
int64_t KicksInCell(int64_t total, int cell);

/// Plays `kicks` kicks over every cell on `threads` threads (each with its own world).
RunResult Run(const RunConfig& cfg);

} // namespace sim
