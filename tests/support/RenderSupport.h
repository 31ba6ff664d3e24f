#pragma once
// What the rendering tests share: pictures read back from a frame or a PNG, colour comparisons
// that allow for light and fog, and one offscreen GL context for the whole test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Rendering.h"
#include "engine/World.h"
#include "render/GameRenderer.h"
#include "render/Offscreen.h"
#include "render/Window.h"

namespace render_test {

struct Rgb {
    float r, g, b;  // 0..1
    float brightness() const { return (r + g + b) / 3; }
    float saturation() const {
        const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
        return hi > 0 ? (hi - lo) / hi : 0;
    }
    float hue() const {  // degrees
        const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
        if (d <= 0) return 0;
        float h = hi == r ? std::fmod((g - b) / d, 6.0f) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
        h *= 60;
        return h < 0 ? h + 360 : h;
    }
};

inline float Distance(const Rgb& a, const Rgb& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The same surface colour under some light: the proportions of the channels hold, the
// brightness may change within limits.
inline bool SameHueUnderLight(const Rgb& seen, const engine::Color& material, float tolerance = 0.06f) {
    const float s = seen.r + seen.g + seen.b, m = material.r + material.g + material.b;
    if (s <= 0 || m <= 0) return false;
    const float ratio = (s / 3) / (m / 3);
    return ratio > 0.5f && ratio < 1.5f && std::fabs(seen.r / s - material.r / m) < tolerance &&
           std::fabs(seen.g / s - material.g / m) < tolerance && std::fabs(seen.b / s - material.b / m) < tolerance;
}

// RGBA rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // (x, y) in screen pixels from the bottom left, as the game's screen coordinates are.
    Rgb AtScreen(int x, int y) const { return AtImage(x, height - 1 - y); }
    Rgb AtImage(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f};
    }
    template <class Pred> int Count(int x0, int y0, int x1, int y1, Pred pred) const {  // image rows
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += pred(AtImage(x, y)) ? 1 : 0;
        return n;
    }
};

// One hidden offscreen GL context for the test program, made on first use.
inline render::Window& Context() {
    static std::unique_ptr<render::Window> window =
        std::make_unique<render::Window>(render::WindowOptions{64, 64, true, false, "rungs tests"});
    return *window;
}

// Draws `world` at its screen's size into a framebuffer of its own and reads it back.
inline Picture Draw(engine::World& world) {
    Context();
    static std::unique_ptr<render::GameRenderer> renderer = std::make_unique<render::GameRenderer>();
    const engine::Screen& screen = world.Singleton<engine::Screen>();
    render::Framebuffer target(screen.width, screen.height);
    target.Bind();
    renderer->Draw(world);
    return {screen.width, screen.height, target.ReadPixels()};
}

}  // namespace render_test
