#pragma once
// The checkpoint of a long run: one line per finished item, appended (and flushed
// to the file) as each arrives, so a run stopped at any moment, even by kill -9,
// loses at most the items in play.  A line holds the item's key (what its result
// depends on: seed, tables, cell and kicks, mixed with the build's fingerprint) and
// its tally, with a check value; a run resumed from the file takes the items it finds
// there instead of playing them.
//
// The first line names the build (the fingerprint of the game's tables and of the
// animation assets the match plays) and the seed: a checkpoint of another build, of
// other assets or of another seed is refused, never reused or appended to.  The file
// is locked while a run writes it, so a second run (or ranks left alive after mpirun
// was killed) cannot share it.  Only a regular file that is a checkpoint is ever set
// aside; a folder, a device or a file of something else at the path is refused.
#include "tools/sim/Simulator.h"
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace sim {

/// What this binary's results depend on beyond an item's key: the game's tables and
/// the keeper's and shooter's animation assets.
uint64_t BuildFingerprint();

class Checkpoint {
public:
    ~Checkpoint();
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

    /// A new, empty checkpoint at `path` for a run with `seed`; a checkpoint already there
    /// is first renamed to `path`.previous (replacing only an older checkpoint).  `about`
    /// is stored in its first line.  Null with `error` when the path is not a checkpoint
    /// of ours or nothing, is in use by another run, or cannot be written.
    static std::unique_ptr<Checkpoint> Create(const std::string& path, const std::string& about, std::string& error,
                                              uint64_t seed = 0);
    /// Reads `path` and keeps appending to it.  A last line cut short (the run was killed
    /// while writing it) is dropped.  Null with `error` naming the file and line, the file
    /// untouched, when it is not a checkpoint, a line is damaged, it comes from another
    /// build or (when `seed` is given) another seed, it is in use, or it cannot be written.
    static std::unique_ptr<Checkpoint> Resume(const std::string& path, std::string& error,
                                              std::optional<uint64_t> seed = std::nullopt);

    const Tally* Find(uint64_t key) const;
    /// Appends one item; a failed write throws.
    void Record(uint64_t key, const Tally& t);
    size_t size() const { return items_.size(); }
    const std::string& about() const { return about_; }

private:
    Checkpoint() = default;
    std::string path_, about_;
    std::FILE* f_ = nullptr;
    uint64_t build_ = 0;
    std::unordered_map<uint64_t, Tally> items_;
};

} // namespace sim
