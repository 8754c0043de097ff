#pragma once
// Stars of a won level, earned by the player's own kicks in it: three for a win
// without a miss, two for a win with no more misses than the goals the level
// asks for, one for any other win.  The best of a level is kept beside the
// saved progress (PrefKeys::Stars) and only ever raised.
#include <string>

namespace LevelStars {

inline constexpr int kMax = 3;

/// Stars for a win with `misses` missed kicks in a level that asks for `goalsNeeded`.
int ForWin(int misses, int goalsNeeded);
/// The best stars kept for `level` of the mode whose level key is `levelKey` (0: none yet;
/// a stored value outside 0..3 reads as the nearest of them).
int Stored(const std::string& levelKey, int level);
/// Keeps `stars` for the level when it beats what is kept; returns the best now kept.
int Keep(const std::string& levelKey, int level, int stars);

} // namespace LevelStars
