#pragma once
// "WxH" of the --window and --size options.
#include <string>

namespace app {

// True when `text` is WxH with both between 16 and 8192.
inline bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    try {
        std::size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const std::string rest = text.substr(x + 1);
        height = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

}  // namespace app
