#pragma once
// The `--levels A-B` option of the commands that walk levels.
#include <string>

namespace app {

// "A-B" with 0 <= A <= B; false when the text is not that.
inline bool ParseLevelRange(const std::string& text, int& first, int& last) {
    const auto dash = text.find('-', 1);
    if (dash == std::string::npos) return false;
    try {
        std::size_t used = 0;
        first = std::stoi(text.substr(0, dash), &used);
        if (used != dash) return false;
        const std::string rest = text.substr(dash + 1);
        last = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return first >= 0 && first <= last;
}

}  // namespace app
