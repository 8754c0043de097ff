#pragma once
// Number formats of the tuning panels' labels.
#include <cmath>
#include <fmt/format.h>
#include <string>

namespace debugformat {

/// "00.00": at least two integer digits and exactly two decimals (5.5 -> "05.50").
inline std::string TwoDigitsTwoDecimals(float v) {
    std::string s = fmt::format("{:05.2f}", std::abs(double(v)));
    return (v < 0 && s != "00.00") ? "-" + s : s;
}

/// "0.0000": four decimals.
inline std::string FourDecimals(float v) { return fmt::format("{:.4f}", double(v)); }

/// The shortest decimal form of the value (5 -> "5", 0.275 -> "0.275").
inline std::string Shortest(float v) { return fmt::format("{}", v); }

} // namespace debugformat
