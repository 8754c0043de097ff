#pragma once
// Every key of the saved progress, defined once.  Each holds a 32-bit integer;
// an absent key reads 0.  Indexed keys are the prefix followed directly by the
// index in decimal ("VehiclePrice3").  The two per-mode keys (level and unlock)
// are named by the menu's per-mode records, not here.
#include <string>

namespace PrefKeys {

inline constexpr const char* Coins = "Coins";                   ///< coin balance
inline constexpr const char* SelectedVehicle = "SelectedVehicle"; ///< index of the chosen player
inline constexpr const char* SelectedMode = "SelectedMode";     ///< index of the chosen mode
inline constexpr const char* SetState = "SetState";             ///< 1 once prices were seeded
inline constexpr const char* VehiclePricePrefix = "VehiclePrice"; ///< + player: price, 0 = owned
inline constexpr const char* ModePricePrefix = "ModePrice";     ///< + mode: price, 0 = open
inline constexpr const char* VehiclePrefix = "Vehicle";         ///< + player: 1 once bought or unlocked
inline constexpr const char* UnlockModes = "UnlockModes";       ///< mode last unlocked by video
inline constexpr const char* SplashCount = "SplashCount";       ///< 1 once the privacy consent was accepted
inline constexpr const char* RemoveAds = "RemoveAds";           ///< 1 = ads removed (read at start)
inline constexpr const char* Showing2XRewarded = "Showing2XRewarded"; ///< one-shot rewarded-interstitial flag

// Additions beside the saved progress keys above: the sound switches of the
// settings screen.  Named for "off" so that an absent key (0) means on.
inline constexpr const char* SoundEffectsOff = "SoundEffectsOff"; ///< 1 = effects switched off
inline constexpr const char* MusicOff = "MusicOff";               ///< 1 = music (and the crowd) switched off

// Additions: the stars of each won level, the best the player has earned there
// (1 to 3; absent = none yet).  The name is the mode's level key, this infix and
// the level index ("FreeKickLevelStars3"), so it stays apart from every key above.
inline constexpr const char* StarsInfix = "Stars";
inline std::string Stars(const std::string& levelKey, int level) { return levelKey + StarsInfix + std::to_string(level); }

inline std::string Indexed(const char* prefix, int index) { return prefix + std::to_string(index); }
inline std::string VehiclePrice(int player) { return Indexed(VehiclePricePrefix, player); }
inline std::string ModePrice(int mode) { return Indexed(ModePricePrefix, mode); }
inline std::string Vehicle(int player) { return Indexed(VehiclePrefix, player); }

} // namespace PrefKeys
