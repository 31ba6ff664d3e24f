#include "render/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace render {

namespace {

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

// Text and shapes are two programs rather than two branches of one: the software GL runs both
// sides of a branch for every pixel, so each shape paid for the text's texture reads and each
// glyph for the shapes' distances.
constexpr const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    // Coverage of the glyph and of its dark outline, baked side by side at start-up.
    vec2 c = texture(uAtlas, vUv).rg;
    float alpha = max(c.r, c.g);
    vec3 ink = vColor.rgb * 0.22;
    fragColor = vec4(mix(ink, vColor.rgb, alpha > 0.0 ? c.r / alpha : 0.0), vColor.a * alpha);
}
)";

// Shapes by their distance to the edge in pixels, for a one-pixel soft edge; `filled` adds the
// cut of a filled image (the part past its amount is not drawn), whose angle a radial fill needs:
// plain shapes, most of them, are a program of their own that does not work it out.
std::string ShapeFragment(bool filled) {
    std::string s = R"(#version 330 core
in vec2 vUv;
flat in vec2 vSize;
flat in vec4 vColor;
flat in vec4 vParams;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
)";
    if (filled) {
        s += R"(
    float fill = vParams.w;
    float t = vParams.z < 0.5 ? vUv.x : vParams.z < 1.5 ? vUv.y
            : fract(atan(vUv.x - 0.5, vUv.y - 0.5) / (2.0 * PI) + 1.0);  // from the top, clockwise
    if (t > fill || fill <= 0.0) discard;
)";
    }
    return s + R"(
    vec2 p = (vUv - 0.5) * vSize;
    float d;
    if (vParams.y > 2.5) {  // a rhombus touching the rect's edges
        vec2 h = 0.5 * vSize;
        vec2 q = abs(p);
        // Distance to the edge x/h.x + y/h.y = 1, in pixels.
        d = (q.x * h.y + q.y * h.x - h.x * h.y) / length(h);
    } else {
        // Plain, rounded and round rects are one rounded rect with a corner radius of none, a
        // quarter or half of the shorter side.
        float r = (vParams.y > 1.5 ? 0.5 : vParams.y > 0.5 ? 0.25 : 0.0) * min(vSize.x, vSize.y);
        vec2 q = abs(p) - (0.5 * vSize - vec2(r));
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";
}

// The atlas and its whole mipmap chain, glyphs in red and their outlines in green, made here
// rather than by glGenerateMipmap: the driver compiles blit programs for that call which nothing
// else draws with, a good part of the start under software GL.
void UploadWithMipmaps(const std::vector<std::uint8_t>& glyphs, const std::vector<std::uint8_t>& outlines, int size) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> g = glyphs, o = outlines, smaller, both;
    for (int level = 0;; ++level) {
        both.resize(g.size() * 2);
        for (std::size_t i = 0; i < g.size(); ++i) {
            both[2 * i] = g[i];
            both[2 * i + 1] = o[i];
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RG8, size, size, 0, GL_RG, GL_UNSIGNED_BYTE, both.data());
        if (size == 1) break;
        HalveCoverage(g, size, smaller);
        g.swap(smaller);
        HalveCoverage(o, size, smaller);
        o.swap(smaller);
        size /= 2;
    }
}

float ShapeOf(const std::string& sprite) {
    if (sprite == "diamond") return 3;
    if (sprite == "circle") return 2;
    if (sprite == "rounded") return 1;
    return 0;
}

}  // namespace

void HalveCoverage(const std::vector<std::uint8_t>& from, int size, std::vector<std::uint8_t>& to) {
    const int half = size / 2;
    to.resize(static_cast<std::size_t>(half) * static_cast<std::size_t>(half));
    for (int y = 0; y < half; ++y) {
        const std::uint8_t* top = &from[static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(size)];
        const std::uint8_t* bottom = top + size;
        std::uint8_t* out = &to[static_cast<std::size_t>(y) * static_cast<std::size_t>(half)];
        for (int x = 0; x < half; ++x) {
            const int upper = (top[2 * x] + top[2 * x + 1] + 1) >> 1;
            const int lower = (bottom[2 * x] + bottom[2 * x + 1] + 1) >> 1;
            out[x] = static_cast<std::uint8_t>((upper + lower + 1) >> 1);
        }
    }
}

void OutlineCoverage(const std::vector<std::uint8_t>& glyphs, int size, float radius, std::vector<std::uint8_t>& out) {
    // The ring of eight points and the drop, each read between four texels as the GPU filters
    // them; the atlas is framed in empty texels so that no read needs a bounds check.
    struct Tap { int dx, dy, w00, w10, w01, w11; };
    std::vector<Tap> taps;
    auto tap = [&](float x, float y) {
        const float fx = std::floor(x), fy = std::floor(y);
        const float ax = x - fx, ay = y - fy;
        auto weight = [](float w) { return static_cast<int>(std::lround(w * 256.0f)); };
        const int w10 = weight(ax * (1 - ay)), w01 = weight((1 - ax) * ay), w11 = weight(ax * ay);
        taps.push_back({static_cast<int>(fx), static_cast<int>(fy), 256 - w10 - w01 - w11, w10, w01, w11});
    };
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        tap(std::cos(a) * radius, std::sin(a) * radius);
    }
    tap(0, -1.6f * radius);  // the drop below: the glyph's coverage from above the texel
    int reach = 1;
    for (const Tap& t : taps) reach = std::max({reach, std::abs(t.dx) + 1, std::abs(t.dy) + 1});

    const int framed = size + 2 * reach;
    std::vector<std::uint8_t> src(static_cast<std::size_t>(framed) * static_cast<std::size_t>(framed), 0);
    for (int y = 0; y < size; ++y)
        std::copy_n(&glyphs[static_cast<std::size_t>(y) * static_cast<std::size_t>(size)], size,
                    &src[static_cast<std::size_t>(y + reach) * static_cast<std::size_t>(framed) + static_cast<std::size_t>(reach)]);
    out = glyphs;
    for (int y = 0; y < size; ++y) {
        std::uint8_t* row = &out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size)];
        for (const Tap& t : taps) {
            const std::uint8_t* a = &src[static_cast<std::size_t>(y + reach + t.dy) * static_cast<std::size_t>(framed) +
                                        static_cast<std::size_t>(reach + t.dx)];
            const std::uint8_t* b = a + framed;
            // Sixteen bits hold the weighted sum (weights of 256 in all): the loop runs wide.
            const auto w00 = static_cast<std::uint16_t>(t.w00), w10 = static_cast<std::uint16_t>(t.w10),
                       w01 = static_cast<std::uint16_t>(t.w01), w11 = static_cast<std::uint16_t>(t.w11);
            for (int x = 0; x < size; ++x) {
                const auto v = static_cast<std::uint16_t>(
                    static_cast<std::uint16_t>(w00 * a[x] + w10 * a[x + 1] + w01 * b[x] + w11 * b[x + 1] + 128) >> 8);
                row[x] = std::max(row[x], static_cast<std::uint8_t>(v));
            }
        }
    }
}

UiRenderer::UiRenderer(const std::filesystem::path& fontPath)
    : font_(fontPath), text_(SharedShader("ui-text", kVertex, kTextFragment)),
      shape_(SharedShader("ui-shape", kVertex, ShapeFragment(false).c_str())),
      filled_(SharedShader("ui-filled", kVertex, ShapeFragment(true).c_str())) {
    std::vector<std::uint8_t> outlines;
    OutlineCoverage(font_.atlas(), font_.atlasWidth(), kOutlineTexels, outlines);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    UploadWithMipmaps(font_.atlas(), outlines, font_.atlasWidth());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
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
    runs_.reserve(kQuads);
}

UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void UiRenderer::AddQuad(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Color& c,
                         float mode, float shape, float fillMethod, float fillAmount) {
    auto vertex = [&](float x, float y, float u, float v) {
        vertices_.push_back({x, y, u, v, r.width, r.height, {c.r, c.g, c.b, c.a}, mode, shape, fillMethod, fillAmount});
    };
    const Shader* program = mode > 0.5f ? &text_ : fillMethod > -0.5f ? &filled_ : &shape_;
    if (runs_.empty() || runs_.back().program != program) runs_.push_back({vertices_.size(), 0, program});
    runs_.back().count += 6;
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
    // Each glyph's quad grows by the outline and the drop below it, so the ring is not cut off;
    // the outline is baked at a fixed width in the atlas, so on the screen it follows the size.
    const float perPixel = Font::kBakeSize / size;  // atlas texels per screen pixel
    const float growUv = kOutlineTexels * 1.6f / static_cast<float>(font_.atlasWidth());
    const float grow = kOutlineTexels * 1.6f / perPixel;  // screen pixels
    for (const GlyphQuad& g : glyphs_) {
        const engine::Rect q{g.x0 - grow, g.y0 - grow, g.x1 - g.x0 + 2 * grow, g.y1 - g.y0 + 2 * grow};
        // Atlas v grows downwards while screen y grows upwards: v0 is the glyph's top.
        const float du = g.u1 > g.u0 ? growUv : -growUv, dv = g.v1 > g.v0 ? growUv : -growUv;
        AddQuad(q, g.u0 - du, g.v0 - dv, g.u1 + du, g.v1 + dv, text.color, 1, 0, -1, 1);
    }
}

void UiRenderer::Draw(engine::World& world, int width, int height) {
    quads_ = 0;
    vertices_.clear();
    runs_.clear();
    engine::ui::DrawOrder(world, order_);

    // A slider draws its fill image to its value, whatever the image's own fill says.
    sliderFills_.clear();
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
                for (auto& [image, value] : sliderFills_)
                    if (image == img) fill = value;
                if (img->color.a > 0) AddImage(*img, r, fill);
            } else if (auto* text = dynamic_cast<const engine::Text*>(c.get())) {
                AddText(*text, r, std::fabs(rt->screenScale().y));
            }
        }
    }
    if (vertices_.empty()) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    const engine::Matrix4 projection =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    for (const Shader* s : {&text_, &shape_, &filled_}) {
        s->Use();
        glUniformMatrix4fv(s->Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    }
    glUniform1i(text_.Uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    // In drawing order, a program switch wherever text, shapes and filled shapes take turns.
    for (const Run& run : runs_) {
        run.program->Use();
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace render
