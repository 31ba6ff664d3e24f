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
#include "render/Font.h"
#include "render/Shader.h"

namespace render {

// The next smaller mipmap level of a square coverage image, a power of two on a side as the font
// atlas is: each texel the rounded mean of a pair across, then of the two rows. That is, texel for
// texel, what Mesa's software GL makes of glGenerateMipmap for the atlas.
void HalveCoverage(const std::vector<std::uint8_t>& from, int size, std::vector<std::uint8_t>& to);

class UiRenderer {
public:
    explicit UiRenderer(const std::filesystem::path& fontPath = kDefaultFontPath);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(engine::World& world, int width, int height);
    const Font& font() const { return font_; }
    int quadsLastFrame() const { return quads_; }

private:
    struct Vertex { float x, y, u, v, w, h; float color[4]; float mode, shape, fillMethod, fillAmount; };
    void AddQuad(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Color& c, float mode,
                 float shape, float fillMethod, float fillAmount);
    void AddImage(const engine::Image& image, const engine::Rect& r, float fillOverride);
    // `scale`: the rect's drawn scale, which the text follows.
    void AddText(const engine::Text& text, const engine::Rect& r, float scale);

    Font font_;
    const Shader& shader_;
    GLuint atlas_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<engine::RectTransform*> order_;
    std::vector<std::pair<const engine::Image*, float>> sliderFills_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<Vertex> vertices_;
    int quads_ = 0;
};

}  // namespace render
