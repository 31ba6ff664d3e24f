#pragma once
// Checks of numeric options whose messages a person can read: "abc" is not a number, and a range
// is given in plain figures (CLI11's own checks print a bound of 309 digits).
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace app {

inline CLI::Validator WholeNumber(long long min, long long max = std::numeric_limits<int>::max()) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            long long v = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (error == std::errc::result_out_of_range || (error == std::errc{} && end == text.data() + text.size() && (v < min || v > max)))
                return fmt::format("{} is outside {} to {}", text, min, max);
            if (error != std::errc{} || end != text.data() + text.size())
                return fmt::format("\"{}\" is not a whole number", text);
            return {};
        },
        fmt::format("{} to {}", min, max));
}

// A finite number from `min` to `max` (inclusive); `unit` names it in the message ("seconds").
inline CLI::Validator Number(double min, double max, std::string unit = {}) {
    return CLI::Validator(
        [min, max, unit](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || std::isnan(v))
                return fmt::format("\"{}\" is not a number", text);
            if (!std::isfinite(v) || v < min || v > max)
                return fmt::format("{} is outside {} to {}{}", text, min, max, unit.empty() ? "" : " " + unit);
            return {};
        },
        fmt::format("{} to {}", min, max));
}

}  // namespace app
