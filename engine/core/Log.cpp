/*
 * Writes log lines to the current world's sink, or straight to standard output when the thread has
 * no world.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

LogSink::LogSink() = default;

LogSink::~LogSink() {
    if (ownsFile_ && file_) std::fclose(file_);
}

bool LogSink::OpenFile(const std::string& path) {
    // Opened before the old file is closed, so a failure leaves the present output in use.
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    if (ownsFile_ && file_) std::fclose(file_);
    file_ = f;
    ownsFile_ = true;
    return true;
}

void LogSink::Write(std::string_view line) {
    // Comes before the muted test, so a tap still receives lines from a silenced sink.
    if (tap_) tap_(line);
    if (muted_) return;
    std::FILE* out = file_ ? file_ : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void Log(std::string_view line) {
    if (World* w = World::currentOrNull()) {
        w->log().Write(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

} // namespace eng
