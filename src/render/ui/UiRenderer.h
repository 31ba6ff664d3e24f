#pragma once
// Draws the interface model over the scene in its drawing order: images (plain, rounded or round,
// filled horizontally, vertically or radially), the fill of sliders, and text in DejaVu Sans.
// Screen pixels from the bottom left, as the model lays them out. Needs a current GL context.
#include <epoxy/gl.h>

#include <memory>
#include <cstdint>
#include <vector>

#include "engine/UI.h"
#include "engine/World.h"
#include "render/ui/Font.h"
#include "render/Shader.h"

namespace render {

// The next smaller mipmap level of a square coverage image, a power of two on a side as the font
// atlas is: each texel the rounded mean of a pair across, then of the two rows. That is, texel for
// texel, what Mesa's software GL makes of glGenerateMipmap for the atlas.
void HalveCoverage(const std::vector<std::uint8_t>& from, int size, std::vector<std::uint8_t>& to);

// The outline of every text: the glyphs' coverage spread over a ring `radius` texels wide and
// dropped 1.6 radii below, as the text shader reads it beside the glyph's own coverage.
void OutlineCoverage(const std::vector<std::uint8_t>& glyphs, int size, float radius, std::vector<std::uint8_t>& out);

class UiRenderer {
public:
    explicit UiRenderer(const std::filesystem::path& fontPath = kDefaultFontPath);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(engine::World& world, int width, int height);
    const Font& font() const { return font_; }
    // The outline's width in atlas texels: what the glyphs' padding leaves room for, ring and drop
    // included, so no neighbour's edge shows; on the screen about a 26th of the text's size.
    static constexpr float kOutlineTexels = Font::kGlyphPadding / 3.3f;
    int quadsLastFrame() const { return quads_; }

private:
    struct Vertex { float x, y, u, v, w, h; float color[4]; float mode, shape, fillMethod, fillAmount; };
    void AddQuad(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Color& c, float mode,
                 float shape, float fillMethod, float fillAmount);
    void AddImage(const engine::Image& image, const engine::Rect& r, float fillOverride);
    // `scale`: the rect's drawn scale, which the text follows.
    void AddText(const engine::Text& text, const engine::Rect& r, float scale);

    // A stretch of the vertices that one program draws.
    struct Run { std::size_t first, count; const Shader* program; };

    Font font_;
    const Shader &text_, &shape_, &filled_;
    GLuint atlas_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<engine::RectTransform*> order_;
    std::vector<std::pair<const engine::Image*, float>> sliderFills_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    int quads_ = 0;
};

}  // namespace render
