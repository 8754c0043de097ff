#pragma once
// The remove-ads preference.
#include <cstdint>

struct PreferenceManager {
    /// The preference key: 1 when the user removed ads.
    static constexpr const char* RemoveAds = "RemoveAds";
    /// True when ads may be shown: the running ads manager's removeAds is false.
    /// False when no ads manager exists.
    static bool GetAdsStatus();
    /// Writes `value` to "RemoveAds"; the running manager reads it at its next start.
    static void SetAdsStatus(int32_t value);
};
