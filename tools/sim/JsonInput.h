#pragma once
// The simulator's JSON inputs (a sweep, a fit target): read from a regular file of a
// bounded size, nested no deeper than kMaxJsonDepth (checked on the text, before the
// library parses it, so neither its parser nor its printer can run out of stack), and
// every fault reported with the file and the entry it is in, never as the library's
// own text alone.
#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>

namespace sim {

inline constexpr int kMaxJsonDepth = 64;
inline constexpr size_t kMaxJsonBytes = size_t(16) << 20;

/// Reads `path` for `flag` ("--sweep"); false with `error` naming both when it is not a
/// regular file of at most kMaxJsonBytes or cannot be read.
bool ReadJsonFile(const std::string& flag, const std::string& path, std::string& text, std::string& error);
/// Parses `text` (from `file`, named in messages): false with `error` ("FILE: ...") when
/// it is nested too deep, is not JSON (with the line and column) or holds a number
/// beyond a double (with the entry it is in).
bool ParseJsonText(const std::string& text, const std::string& file, nlohmann::json& out, std::string& error);

} // namespace sim
