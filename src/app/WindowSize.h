#pragma once
// "WxH" of the --window and --size options, and a window's size fitted to a display.
#include <string>

namespace app {

// The smallest and largest side of a window or picture, in pixels.
inline constexpr int kSmallestWindowSide = 16;
inline constexpr int kLargestWindowSide = 8192;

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
    return width >= kSmallestWindowSide && height >= kSmallestWindowSide && width <= kLargestWindowSide &&
           height <= kLargestWindowSide;
}

// The size a width x height window takes within an area of areaWidth x areaHeight: itself when it
// fits, else the largest of the same shape that does (rounded down). False when that would leave a
// side under the smallest a window has: a sliver is not a window to play in.
inline bool FitWindowSize(int width, int height, int areaWidth, int areaHeight, int& fittedWidth, int& fittedHeight) {
    fittedWidth = width;
    fittedHeight = height;
    if (width > areaWidth || height > areaHeight) {
        const long long w = width, h = height, aw = areaWidth, ah = areaHeight;
        if (aw * h <= ah * w) {  // the width is what runs out first
            fittedWidth = areaWidth;
            fittedHeight = static_cast<int>(h * aw / w);
        } else {
            fittedWidth = static_cast<int>(w * ah / h);
            fittedHeight = areaHeight;
        }
    }
    return fittedWidth >= kSmallestWindowSide && fittedHeight >= kSmallestWindowSide;
}

}  // namespace app
