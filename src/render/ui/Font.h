#pragma once
// The interface font: DejaVu Sans baked once into a glyph atlas with stb_truetype, and the layout
// of a text in a rect (lines, alignment, size). Layout is plain CPU work; the atlas pixels are
// handed to the GL texture by the UI renderer.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/UI.h"

namespace render {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One glyph's quad: pixel corners on the screen (bottom-left origin) and atlas coordinates.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class Font {
public:
    // Loads and bakes the font; throws with the path and the problem when it cannot.
    explicit Font(const std::filesystem::path& path = kDefaultFontPath);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int atlasWidth() const { return atlasSize_; }
    int atlasHeight() const { return atlasSize_; }
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }  // one byte of coverage per pixel

    // Appends the quads of `text` laid out in `rect` (lines centred vertically, aligned
    // horizontally), at `size` pixels. Unknown characters show as '?'.
    void Layout(std::string_view text, const engine::Rect& rect, float size, engine::TextAlignment alignment,
                std::vector<GlyphQuad>& out) const;
    // Width in pixels of one line at `size`.
    float LineWidth(std::string_view line, float size) const;
    float lineHeight(float size) const { return size * lineHeight_ / kBakeSize; }

    // Glyphs are baked at this size, with this many empty atlas pixels around each one (room for
    // an outline).
    static constexpr float kBakeSize = 64;
    static constexpr int kGlyphPadding = 8;

private:
    const void* Glyph(std::uint32_t codepoint) const;

    int atlasSize_ = 1024;
    std::vector<std::uint8_t> atlas_;
    std::vector<std::uint8_t> ttf_;
    struct Impl;
    Impl* impl_ = nullptr;
    float ascent_ = 0, lineHeight_ = 0;  // at the bake size
};

}  // namespace render
