#pragma once
// Private to the ads manager's source files.
#include "ads/AdState.h"
#include "ads/AdmobAdsManager.h"
#include "ads/AdmobGA_Helper.h"
#include "ads/Logging.h"
#include "ads/PreferenceManager.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/prefs/PrefStore.h"

using eng::adsdk::AdRequest;
using E = AdmobGAEvents;
using S = AdLoadingStatus;

// The SDK handler for `work`: raised on the SDK's thread, it only queues a
// closure; the closure runs during the frame and does `work` only while this
// manager still exists.  Event arguments are copied into the closure.
template <class F>
auto AdmobAdsManager::OnMain(F work) {
    eng::Handle self = handle();
    std::shared_ptr<eng::adsdk::MainThreadExecutor> exec = executor_;
    return [self, exec, work](const auto&... args) {
        exec->ExecuteInUpdate([self, work, args...] {
            if (eng::IsAlive(self)) work(args...);
        });
    };
}
