#pragma once
// Numbers in log lines in the game's default float text form: up to seven
// significant digits, no trailing zeros ("0.0085", "-7.3", "200").
#include <fmt/format.h>
#include <string>

inline std::string FloatText(float v) { return fmt::format("{:.7g}", v); }
