/*
 * Gathers the interface's images and text into one list of triangles each frame and draws it with
 * a single call. Draw takes the drawing order from the engine, notes the sliders' values, then
 * walks the components; AddImage and AddText turn them into quads through AddQuad. Depth testing
 * is off and blending on, so the order in the vertex list is the order of painting. Images and
 * text share one program and tell it by a mode in their vertices which of the two they are, so
 * nothing is rebound between them. Construction, drawing and destruction need the same GL context
 * current.
 */
#include "render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace render {

namespace {

// The locations must agree with the attribute loop in the constructor. Size, colour and parameters
// can be flat because the six vertices of a quad carry equal values, whichever of them the GL
// takes.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;  // mode, shape, fill method, fill amount
uniform mat4 uProjection;
out vec2 vUv;
flat out vec2 vSize;
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
    vUv = aUv;
    vSize = aSize;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// The parameters are whole numbers carried as floats, hence the tests at halves. A radial fill
// measures the angle from the top: the middle of the right edge gives atan(0.5, 0) = a quarter
// turn, so t is 0.25. For a rounded 100 by 40 rect r is 10; at the right edge's middle q is (10,
// -10), d is 0 and the coverage one half, so the soft edge straddles the outline.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
flat in vec2 vSize;
flat in vec4 vColor;
flat in vec4 vParams;
uniform sampler2D uAtlas;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
    if (vParams.x > 0.5) {  // text: coverage from the glyph atlas, ringed by a dark outline
        float c = texture(uAtlas, vUv).r;
        // vSize holds the outline's width in atlas units.
        float o = c;
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * (PI / 4.0);
            o = max(o, texture(uAtlas, vUv + vec2(cos(a), sin(a)) * vSize).r);
        }
        o = max(o, texture(uAtlas, vUv + vec2(0.0, -1.6) * vSize).r);  // a drop below
        float alpha = max(c, o);
        vec3 ink = vColor.rgb * 0.22;
        fragColor = vec4(mix(ink, vColor.rgb, alpha > 0.0 ? c / alpha : 0.0), vColor.a * alpha);
        return;
    }
    // Fill: the part of the rect past the amount is not drawn.
    float fill = vParams.w;
    if (vParams.z > -0.5) {
        float t = vParams.z < 0.5 ? vUv.x : vParams.z < 1.5 ? vUv.y
                : fract(atan(vUv.x - 0.5, vUv.y - 0.5) / (2.0 * PI) + 1.0);  // from the top, clockwise
        if (t > fill || fill <= 0.0) discard;
    }
    // Shapes by their distance to the edge in pixels, for a one-pixel soft edge.
    vec2 p = (vUv - 0.5) * vSize;
    float d;
    if (vParams.y > 2.5) {  // a rhombus touching the rect's edges
        vec2 h = 0.5 * vSize;
        vec2 q = abs(p);
        // Distance to the edge x/h.x + y/h.y = 1, in pixels.
        d = (q.x * h.y + q.y * h.x - h.x * h.y) / length(h);
    } else if (vParams.y > 1.5) {
        float r = 0.5 * min(vSize.x, vSize.y);
        vec2 q = abs(p) - (0.5 * vSize - vec2(r));
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    } else if (vParams.y > 0.5) {
        float r = 0.25 * min(vSize.x, vSize.y);
        vec2 q = abs(p) - (0.5 * vSize - vec2(r));
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    } else {
        vec2 q = abs(p) - 0.5 * vSize;
        d = max(q.x, q.y);
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// The atlas and its whole mipmap chain, made here rather than by glGenerateMipmap: the driver
// compiles blit programs for that call which nothing else draws with, a good part of the start
// under software GL.
void UploadWithMipmaps(const std::vector<std::uint8_t>& atlas, int size) {
    // Rows are tightly packed bytes. With the default alignment of 4 the GL would expect padding
    // after the rows of the levels 2 and 1 texels wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    std::vector<std::uint8_t> level, smaller;
    const std::vector<std::uint8_t>* from = &atlas;
    // Goes down to the 1 by 1 level: the mipmapped filter set in the constructor needs the whole
    // chain, or the texture counts as incomplete.
    for (int i = 1; size > 1; ++i) {
        HalveCoverage(*from, size, smaller);
        size /= 2;
        glTexImage2D(GL_TEXTURE_2D, i, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, smaller.data());
        // The level just made becomes the source of the next, and the old source's storage is
        // reused for output, so HalveCoverage does not read the vector it writes.
        level.swap(smaller);
        from = &level;
    }
}

// The numbers match the shape thresholds in the fragment shader; a new shape needs both. An
// unknown or empty sprite name gives a plain rectangle.
float ShapeOf(const std::string& sprite) {
    if (sprite == "diamond") return 3;
    if (sprite == "circle") return 2;
    if (sprite == "rounded") return 1;
    return 0;
}

}  // namespace

// `from` must hold size * size texels and be another vector than `to`, which is resized here
// before the reading starts.
void HalveCoverage(const std::vector<std::uint8_t>& from, int size, std::vector<std::uint8_t>& to) {
    const int half = size / 2;
    to.resize(static_cast<std::size_t>(half) * static_cast<std::size_t>(half));
    for (int y = 0; y < half; ++y) {
        const std::uint8_t* top = &from[static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(size)];
        const std::uint8_t* bottom = top + size;
        std::uint8_t* out = &to[static_cast<std::size_t>(y) * static_cast<std::size_t>(half)];
        for (int x = 0; x < half; ++x) {
            // Rounding up happens at both stages, so this differs from a mean of four: texels 0, 1
            // over 0, 0 give upper 1, lower 0 and a result of 1, where 0.25 would round to 0.
            const int upper = (top[2 * x] + top[2 * x + 1] + 1) >> 1;
            const int lower = (bottom[2 * x] + bottom[2 * x + 1] + 1) >> 1;
            out[x] = static_cast<std::uint8_t>((upper + lower + 1) >> 1);
        }
    }
}

// The program belongs to the context and is only referred to here, so the renderer must be gone
// before ReleaseSharedShaders runs for that context.
UiRenderer::UiRenderer(const std::filesystem::path& fontPath) : font_(fontPath), shader_(SharedShader("ui", kVertex, kFragment)) {
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadWithMipmaps(font_.atlas(), font_.atlasWidth());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The sizes follow the order of Vertex's fields: 14 floats, 56 bytes, with the attributes at
    // offsets 0, 8, 16, 24 and 40. A field added to one must be added to the other.
    const GLsizei stride = sizeof(Vertex);
    const int sizes[] = {2, 2, 2, 4, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += sizeof(float) * static_cast<std::size_t>(sizes[i]);
    }
    glBindVertexArray(0);
    // Room for a busy screen (the end screen with its popups and counters draws a few hundred
    // quads), so the lists do not grow in the middle of a level when more text appears at once.
    constexpr std::size_t kQuads = 1024;
    order_.reserve(512);
    sliderFills_.reserve(16);
    glyphs_.reserve(256);
    vertices_.reserve(6 * kQuads);
}

// The shared program is left alone; other renderers in the context may use it.
UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// (u0, v0) goes to the bottom left corner and (u1, v1) to the top right. The rect's size travels
// in the vertices so that the shader can measure shapes in pixels. AddText relies on exactly six
// vertices being appended.
void UiRenderer::AddQuad(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Color& c,
                         float mode, float shape, float fillMethod, float fillAmount) {
    auto vertex = [&](float x, float y, float u, float v) {
        vertices_.push_back({x, y, u, v, r.width, r.height, {c.r, c.g, c.b, c.a}, mode, shape, fillMethod, fillAmount});
    };
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    vertex(x0, y0, u0, v0);
    vertex(x1, y0, u1, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y0, u0, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y1, u0, v1);
    ++quads_;
}

void UiRenderer::AddImage(const engine::Image& image, const engine::Rect& r, float fillOverride) {
    using engine::Image;
    // A method of -1 makes the shader skip the fill test. A negative fillOverride means no slider
    // drives this image; a slider at 0.25 on a 200 pixel wide rect leaves the left 50 pixels.
    float method = -1, amount = 1;
    if (fillOverride >= 0) {
        method = 0;  // a slider's fill grows from the left
        amount = fillOverride;
    } else if (image.type == Image::Type::Filled) {
        method = image.fillMethod == Image::FillMethod::Horizontal ? 0 : image.fillMethod == Image::FillMethod::Vertical ? 1 : 2;
        amount = image.fillAmount();
    }
    if (method >= 0 && amount <= 0) return;
    AddQuad(r, 0, 0, 1, 1, image.color, 0, ShapeOf(image.sprite), method, amount);
}

void UiRenderer::AddText(const engine::Text& text, const engine::Rect& r, float scale) {
    if (text.text().empty() || text.color.a <= 0) return;
    glyphs_.clear();
    const float size = text.fontSize * scale;
    font_.Layout(text.text(), r, size, text.alignment, glyphs_);
    // The outline: a twelfth of the size, at least a pixel; each glyph's quad grows by it (and by
    // the drop below) so the ring is not cut off; the quad's growth, the ring and the drop together
    // stay within the atlas's empty padding around each glyph, or a neighbour's edge would show.
    const float pixels = std::max(1.0f, size / 12.0f);
    const float texel = 1.0f / static_cast<float>(font_.atlasWidth());
    const float perPixel = Font::kBakeSize / size;  // atlas texels per screen pixel
    // In units of the atlas's width. The quad grows by 1.6 outlines and the drop samples 1.6
    // further, 3.2 in all, so a cap at padding / 3.3 keeps the sampling just inside the padding.
    const float outline = std::min(pixels * perPixel, Font::kGlyphPadding / 3.3f) * texel;
    // Undoes the conversion to atlas units: at size 24 the outline is 2 pixels and the quad grows
    // by 3.2 on each side, unless the cap made it thinner.
    const float grow = outline / (texel * perPixel) * 1.6f;  // screen pixels
    const float growUv = outline * 1.6f;
    for (const GlyphQuad& g : glyphs_) {
        const engine::Rect q{g.x0 - grow, g.y0 - grow, g.x1 - g.x0 + 2 * grow, g.y1 - g.y0 + 2 * grow};
        // Atlas v grows downwards while screen y grows upwards: v0 is the glyph's top.
        const float du = g.u1 > g.u0 ? growUv : -growUv, dv = g.v1 > g.v0 ? growUv : -growUv;
        // The signed growth moves both edges outwards even where v0 is greater than v1.
        AddQuad(q, g.u0 - du, g.v0 - dv, g.u1 + du, g.v1 + dv, text.color, 1, 0, -1, 1);
        // The outline's width in atlas units rides in the quad's size.
        for (std::size_t k = vertices_.size() - 6; k < vertices_.size(); ++k) vertices_[k].w = vertices_[k].h = outline;
    }
}

void UiRenderer::Draw(engine::World& world, int width, int height) {
    quads_ = 0;
    vertices_.clear();
    engine::ui::DrawOrder(world, order_);

    // A slider draws its fill image to its value, whatever the image's own fill says.
    sliderFills_.clear();
    // A pass of its own, since a slider may come after its fill image in the order. Disabled
    // sliders are left out, so their image keeps its own fill.
    for (engine::RectTransform* rt : order_)
        for (auto& c : rt->gameObject().components())
            if (auto* s = dynamic_cast<const engine::Slider*>(c.get()); s && s->enabled())
                if (const engine::Image* fill = s->fillImage.lookup()) sliderFills_.push_back({fill, s->normalizedValue()});

    for (engine::RectTransform* rt : order_) {
        const engine::Rect r = rt->screenRect();
        for (auto& c : rt->gameObject().components()) {
            if (!c->enabled()) continue;
            if (auto* img = dynamic_cast<const engine::Image*>(c.get())) {
                float fill = -1;
                // If several sliders name one image, the last in the order wins.
                for (auto& [image, value] : sliderFills_)
                    if (image == img) fill = value;
                if (img->color.a > 0) AddImage(*img, r, fill);
            } else if (auto* text = dynamic_cast<const engine::Text*>(c.get())) {
                // The absolute value keeps the font size positive under a mirrored rect.
                AddText(*text, r, std::fabs(rt->screenScale().y));
            }
        }
    }
    if (vertices_.empty()) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours blend by source alpha, while the framebuffer's own alpha stays as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    shader_.Use();
    // Maps pixels with y up to clip space: at 1280 by 720, (0, 0) becomes (-1, -1) and (1280, 720)
    // becomes (1, 1).
    const engine::Matrix4 projection =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    glUniformMatrix4fv(shader_.Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(shader_.Uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    // Fresh storage first, so the driver need not wait for an earlier draw still reading the old
    // contents. The buffer's name stays the same, so the attribute pointers held by the vertex
    // array remain valid.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace render
