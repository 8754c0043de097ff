/*
 * Rates a won level and keeps its best rating in the preferences, where Keep builds on Stored's
 * clamped read.
 */
#include "flow/LevelStars.h"
#include "engine/prefs/PrefStore.h"
#include "flow/PrefKeys.h"
#include <algorithm>

namespace LevelStars {

int ForWin(int misses, int goalsNeeded) {
    if (misses <= 0) return 3;
    // With goalsNeeded 0 the limit is still one miss, so one miss earns 2 stars and two earn 1.
    if (misses <= std::max(1, goalsNeeded)) return 2;
    return 1;
}

int Stored(const std::string& levelKey, int level) {
    if (levelKey.empty() || level < 0) return 0;
    return std::clamp(eng::Prefs::GetInt(PrefKeys::Stars(levelKey, level)), 0, kMax);
}

int Keep(const std::string& levelKey, int level, int stars) {
    const int best = Stored(levelKey, level);
    if (levelKey.empty() || level < 0 || stars <= best) return best;
    eng::Prefs::SetInt(PrefKeys::Stars(levelKey, level), std::min(stars, kMax));
    return std::min(stars, kMax);
}

} // namespace LevelStars
