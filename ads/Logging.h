#pragma once
// The ad layer's log hook: every ad step passes a text here.  It writes
// nowhere; a watcher (tests, the ad inspector) may look at the texts.
#include <functional>
#include <string>
#include <string_view>

struct Logging {
    /// Discards `message` (after showing it to the watcher, if one is set).
    static void Log(std::string_view message);
    /// Sees every text passed to Log on this thread (nullptr to stop).
    static inline thread_local std::function<void(std::string_view)> watcher;
};
