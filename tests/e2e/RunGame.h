#pragma once
// Runs the real freekick binary headless with a session and collects its output.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> lines; ///< standard output, line by line
    std::string err;                ///< standard error
    /// The JSON of the n-th "DUMP <kind>" line (0-based), or null.
    nlohmann::json Dump(const std::string& kind, size_t n = 0) const;
    bool Has(const std::string& line) const;
    /// Standard output and then standard error, as one text (for failure messages and searches).
    std::string Output() const;
    /// An object of a scene dump by name (first match), or null.
    static nlohmann::json Object(const nlohmann::json& scene, const std::string& name);
};

/// Runs freekick with `args` (a session file is written from `session` when not empty).
/// `env` is put before the command as it stands ("SDL_VIDEODRIVER=offscreen", "-u DISPLAY").
/// Runs may go on at once from several threads of one test: each has files of its own.
GameRun RunGame(const std::vector<std::string>& args, const std::string& session = {}, const std::string& env = {});
/// A fresh temporary file path for this test (its folder is emptied the first time it is asked for).
std::string TempPath(const std::string& name);
