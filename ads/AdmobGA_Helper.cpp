/*
 * Turns a reported ad step into its event name and hands that to Constant::LogDesignEvent; the
 * watcher is called first, before any member is filtered out.
 */
#include "ads/AdmobGA_Helper.h"
#include "ads/Constant.h"
#include "engine/core/Log.h"

void AdmobGA_Helper::GA_Log(AdmobGAEvents log) {
    if (reportWatcher) reportWatcher(log);
    if (log == AdmobGAEvents::InterstialOffline) {
        eng::Log("GG >> Admob_iad_ShowCall_Offline");
        return;
    }
    if (auto name = EventName(log)) Constant::LogDesignEvent(std::string(*name));
}

void AdmobGA_Helper::LogGAEvent(const std::string& log) { Constant::LogDesignEvent(log); }
