/*
 * Passes each custom event to the optional sink, then stores its name in the world's list.
 */
#include "engine/analytics/Analytics.h"
#include "engine/core/World.h"

namespace eng {

void AnalyticsService::CustomEvent(std::string name) {
    if (sink_) sink_(name);
    // At 4096 names the oldest 2048 go in one erase, so the list is shifted once per 2048 events.
    if (events_.size() >= kMaxKept) events_.erase(events_.begin(), events_.begin() + kMaxKept / 2);
    events_.push_back(std::move(name));
}

AnalyticsService& Analytics::Of(World& world) {
    if (auto* s = world.service<AnalyticsService>()) return *s;
    return *world.SetService(std::make_unique<AnalyticsService>());
}

AnalyticsService& Analytics::Current() { return Of(World::current()); }

void Analytics::CustomEvent(const std::string& name) { Current().CustomEvent(name); }

} // namespace eng
