#pragma once
// Process-wide flags and counters of the ad layer.  Thread-local: each world
// (the simulator runs one per thread) has its own, and a new run on a thread
// starts them again from the values below.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Global ad flags.
struct Constantss {
    /// Remote switch of the video, rewarded-video and rewarded-interstitial loads ("0" stops them).
    static inline thread_local std::string adsRemoteConfigStatus = "1";
    static inline thread_local bool isGamePaused = false;
    /// True while an interstitial or a video is open full screen.
    static inline thread_local bool isAdPlaying = false;
    static inline thread_local bool showInterstitial = true;
    static void Reset();
};

/// Counters declared for the game; nothing uses them.
struct AdsConstants {
    static inline thread_local int32_t firstiAdCounter = 0;
    static inline thread_local int32_t secondiAdCounter = 0;
    static inline thread_local int32_t firstrAdCounter = 0;
    static inline thread_local int32_t secondrAdCounter = 0;
    static void Reset();
};

/// Switches of an ad and link configuration this game does not fill; only
/// Check_Firebase is read (by the analytics hook).
struct DOD_AdIDs {
    static inline thread_local std::optional<std::string> icon_linkKey;       ///< unset at start
    static inline thread_local std::optional<std::string> fullinters_linkKey; ///< unset at start
    static inline thread_local bool Check_Banner = true;
    static inline thread_local bool Check_FullScreen = true;
    static inline thread_local bool Check_Native = true;
    static inline thread_local bool Check_Firebase = false;
    static inline thread_local bool checkAdIcon = false;
    static inline thread_local bool icon_firstload = false;
    static inline thread_local bool fullinters_firstload = false;
    static inline thread_local bool icon_iterate = false;
    static inline thread_local bool fullinters_iterate = false;
    static inline thread_local bool is_ParsingDone = false;
    static inline thread_local std::vector<std::string> Iconlist;
    static inline thread_local std::vector<std::string> FullInst_list;
    static inline thread_local bool Ads_Purchase = false;
    static void Reset();
};
