#pragma once
// The checkpoint of a long run: one line per finished item, appended (and flushed
// to the file) as each arrives, so a run stopped at any moment, even by kill -9,
// loses at most the items in play.  A line holds the item's key (what its result
// depends on: seed, tables, cell and kicks) and its tally, with a check value; a run
// resumed from the file takes the items it finds there instead of playing them.
#include "tools/sim/Simulator.h"
#include <cstdio>
#include <string>
#include <unordered_map>

namespace sim {

class Checkpoint {
public:
    ~Checkpoint();
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

    /// A new, empty checkpoint at `path`; a file already there is first renamed to
    /// `path`.previous.  `about` is stored in its first line.  Null with `error` when it cannot be written.
    static std::unique_ptr<Checkpoint> Create(const std::string& path, const std::string& about, std::string& error);
    /// Reads `path` and keeps appending to it.  A last line cut short (the run was killed
    /// while writing it) is dropped.  Null with `error` naming the file and line when
    /// the file is not a checkpoint, a line is damaged, or it cannot be written.
    static std::unique_ptr<Checkpoint> Resume(const std::string& path, std::string& error);

    const Tally* Find(uint64_t key) const;
    /// Appends one item; a failed write throws.
    void Record(uint64_t key, const Tally& t);
    size_t size() const { return items_.size(); }
    const std::string& about() const { return about_; }

private:
    Checkpoint() = default;
    std::string path_, about_;
    std::FILE* f_ = nullptr;
    std::unordered_map<uint64_t, Tally> items_;
};

} // namespace sim
