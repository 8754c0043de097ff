#pragma once
// The debug log: one line per entry, texts exactly as the game writes them.
// Goes to standard output unless a file sink is set (--log).
#include <fmt/format.h>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class LogSink {
public:
    LogSink();
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    /// Send lines to a file instead of stdout. False (and stdout kept) if it cannot be opened.
    bool OpenFile(const std::string& path);
    /// Capture lines in memory too (tests); pass nullptr to stop.
    void SetTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }
    /// Silence the sink (benchmarks and the simulator).
    void SetMuted(bool muted) { muted_ = muted; }
    void Write(std::string_view line);

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool muted_ = false;
    std::function<void(std::string_view)> tap_;
};

/// Writes one line to the current world's log (stdout when no world exists).
void Log(std::string_view line);

/// fmt-formatted log line.
template <class... A>
void Logf(fmt::format_string<A...> f, A&&... a) {
    Log(fmt::format(f, std::forward<A>(a)...));
}

} // namespace eng
