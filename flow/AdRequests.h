#pragma once
// The game flow's only two calls into the ad layer: ask for an interstitial to
// be loaded, or shown.  Both go to the ads manager's shared instance when one
// exists in the run; without a manager the request is dropped.  Every request
// is raised on EventAdRequest as well, so tools and tests see what each screen
// asks for.
#include "engine/core/Event.h"

namespace flow {

enum class AdRequest { LoadInterstitial, ShowInterstitial };

/// Raised on every request, before it is passed to the ads manager.
inline thread_local eng::Event<AdRequest> EventAdRequest;

/// Asks the ads manager to load an interstitial (no-op without a manager).
void LoadInterstitial();
/// Asks the ads manager to show the loaded interstitial (no-op without a manager).
void ShowInterstitial();

} // namespace flow
