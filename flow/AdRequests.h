#pragma once
// The game flow's calls into the ad layer: ask for an interstitial to be
// loaded or shown, and show a rewarded video for the watch-video unlocks.  They go to the ads manager's shared instance when one
// exists in the run; without a manager the request is dropped.  Every request
// is raised on EventAdRequest as well, so tools and tests see what each screen
// asks for.
#include "engine/core/Event.h"
#include <functional>

namespace eng { class Tracked; }

namespace flow {

enum class AdRequest { LoadInterstitial, ShowInterstitial, LoadRewardedVideo, ShowRewardedVideo };

/// Raised on every request, before it is passed to the ads manager.
inline thread_local eng::Event<AdRequest> EventAdRequest;

/// Asks the ads manager to load an interstitial (no-op without a manager).
void LoadInterstitial();
/// Asks the ads manager to show the loaded interstitial (no-op without a manager).
void ShowInterstitial();
/// Asks for a rewarded video to be loaded, for the watch-video controls (no-op without a manager).
void LoadRewardedVideo();
/// Shows a rewarded video; `reward` runs when it has been watched to the end, unless
/// `owner` is gone by then.  False (nothing shown, no reward) without a manager or a
/// loaded video.
bool ShowRewardedVideo(const eng::Tracked* owner, std::function<void()> reward);

} // namespace flow
