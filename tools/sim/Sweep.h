#pragma once
// A sweep: variants of the game's tuning tables, each played over the keeper and
// shooting levels, beside the game's own tables ("game", always first).
//
// The file is JSON: a list of variants, or an object with "kicks" (the default per
// variant), "variants" (a list) and "grid" (one grid or a list of them).  A variant:
//   {"name": "quick keepers", "kicks": 20000, "wall": "both" | "on" | "off",
//    "set": {"keeper.all.delayFactor": 1, "shooter.0.yMid_Max": 4.0}}
// A grid makes one variant for every combination of its axes' values (on top of its
// own "set"), named after them:
//   {"name": "reach", "kicks": 5000, "set": {...},
//    "axes": [{"name": "keeper.12.flyDistance", "values": [2.1, 2.6, 3.1]},
//             {"name": "wall", "values": ["on", "off"]}]}
#include "tools/sim/Simulator.h"
#include <string>
#include <vector>

namespace sim {

struct Variant {
    std::string name;
    Tables tables;
    Walls walls = Walls::Both;
    int64_t kicks = 0;
    std::vector<std::pair<std::string, double>> set;  ///< the overrides, as given
};

/// Reads the sweep in `text` (from `file`, named in messages).  The game's tables come
/// first as "game" with the default kicks.  False with `error` naming the entry.
bool ParseSweep(const std::string& text, const std::string& file, int64_t defaultKicks, std::vector<Variant>& out,
                std::string& error);
/// Reads the file, then ParseSweep.
bool LoadSweep(const std::string& file, int64_t defaultKicks, std::vector<Variant>& out, std::string& error);

/// The jobs of the variants (same order).
std::vector<Job> JobsOf(const std::vector<Variant>& variants);

const char* WallsName(Walls w);

} // namespace sim
