#pragma once
// The analytics service: custom events by name, into a sink.  One per world
// (a world service); the default sink keeps the events in memory so tests and
// tools can read what was sent.  Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

class AnalyticsService {
public:
    /// Records one custom event named `name` (no parameters).
    void CustomEvent(std::string name);
    /// The events sent so far, oldest first (the most recent kMaxKept).
    const std::vector<std::string>& events() const { return events_; }
    void Clear() { events_.clear(); }
    /// An extra sink that sees every event as it is sent (pass nullptr to stop).
    void SetSink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
    static constexpr size_t kMaxKept = 4096;

private:
    std::vector<std::string> events_;
    std::function<void(std::string_view)> sink_;
};

/// Facade over the current world's service.
struct Analytics {
    static void CustomEvent(const std::string& name);
    /// The current world's service, created on first use.
    static AnalyticsService& Current();
    static AnalyticsService& Of(World& world);
};

} // namespace eng
