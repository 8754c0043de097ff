#pragma once
// Reports one ad step: the member's event name goes to the ad analytics hook.
#include "ads/AdmobGAEvents.h"
#include <functional>
#include <string>

struct AdmobGA_Helper {
    /// The name of `log` to Constant::LogDesignEvent; InterstialOffline writes its
    /// debug line instead; members without a name do nothing.
    static void GA_Log(AdmobGAEvents log);
    /// `log` to Constant::LogDesignEvent unchanged.
    static void LogGAEvent(const std::string& log);
    /// Sees every reported member on this thread (tests, the inspector; nullptr to stop).
    static inline thread_local std::function<void(AdmobGAEvents)> reportWatcher;
};
