/*
 * Reads a font file, packs the glyphs of a fixed set of code ranges into one coverage atlas, and
 * turns strings into textured quads. The constructor does all the baking; afterwards Layout and
 * LineWidth only read its results, scaling baked measures by size / kBakeSize. Both walk a line
 * through NextCodepoint and then Glyph, so the width used for alignment matches the advances used
 * for placing the quads.
 */
#include "render/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace render {

namespace {
// Printable ASCII, Latin-1 and the few symbols the interface shows.
struct CodeRange { int first, count; };
constexpr CodeRange kRanges[] = {{32, 95}, {160, 96}, {0x2013, 2}, {0x2022, 1}, {0x2026, 1}, {0x2190, 4}, {0x2605, 2}};

// Decodes one UTF-8 sequence; malformed bytes read as '?'.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // The lead byte gives the number of continuation bytes, and the mask below keeps its payload
    // bits. For E2 80 A6, extra is 2 and the mask 0x0f, leaving 2; the loop then makes 0x80 and
    // 0x2026.
    int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
    if (extra < 0) return '?';
    std::uint32_t cp = b & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it afresh and a cut-off
        // sequence costs one '?'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return cp;
}
}  // namespace

// chars[r][n] is the glyph of code kRanges[r].first + n, so both arrays must keep the same order.
struct Font::Impl {
    stbtt_fontinfo info{};
    std::vector<stbtt_packedchar> chars[std::size(kRanges)];
};

Font::Font(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the font " + path.string());
    ttf_.assign(std::istreambuf_iterator<char>(in), {});
    impl_ = new Impl();
    // info keeps a pointer into ttf_ rather than a copy, so the bytes must stay in place while
    // info is in use.
    if (!stbtt_InitFont(&impl_->info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
        throw std::runtime_error("the font " + path.string() + " is not a TrueType font");

    atlas_.assign(static_cast<std::size_t>(atlasSize_) * atlasSize_, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas_.data(), atlasSize_, atlasSize_, 0, kGlyphPadding, nullptr))
        throw std::runtime_error("cannot pack the font " + path.string());
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_pack_range ranges[std::size(kRanges)];
    for (std::size_t r = 0; r < std::size(kRanges); ++r) {
        impl_->chars[r].resize(static_cast<std::size_t>(kRanges[r].count));
        ranges[r] = {};
        ranges[r].font_size = kBakeSize;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        ranges[r].num_chars = kRanges[r].count;
        ranges[r].chardata_for_range = impl_->chars[r].data();
    }
    const int packed = stbtt_PackFontRanges(&pc, ttf_.data(), 0, ranges, static_cast<int>(std::size(kRanges)));
    // Ends the packing before the result is tested, so its working memory is released on failure
    // too.
    stbtt_PackEnd(&pc);
    if (!packed) throw std::runtime_error("the glyphs of " + path.string() + " do not fit the atlas");

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, kBakeSize);
    ascent_ = static_cast<float>(ascent) * scale;
    // descent is negative below the baseline, so subtracting it adds to the height.
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
}

Font::~Font() { delete impl_; }

const void* Font::Glyph(std::uint32_t cp) const {
    for (std::size_t r = 0; r < std::size(kRanges); ++r) {
        const auto first = static_cast<std::uint32_t>(kRanges[r].first);
        if (cp >= first && cp < first + static_cast<std::uint32_t>(kRanges[r].count))
            return &impl_->chars[r][cp - first];
    }
    // A code outside the ranges falls back to '?'; the test stops endless recursion should '?'
    // itself be missing.
    return cp == '?' ? nullptr : Glyph('?');
}

float Font::LineWidth(std::string_view line, float size) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size();) {
        auto* g = static_cast<const stbtt_packedchar*>(Glyph(NextCodepoint(line, i)));
        if (g) w += g->xadvance;
    }
    return w * size / kBakeSize;
}

void Font::Layout(std::string_view text, const engine::Rect& rect, float size, engine::TextAlignment alignment,
                  std::vector<GlyphQuad>& out) const {
    if (size <= 0) return;
    const float k = size / kBakeSize;
    int lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    const float lh = lineHeight_ * k;
    const float block = lh * static_cast<float>(lines);
    // Baseline of the first line, in screen pixels (y up): the block centred in the rect.
    float baseline = rect.y + rect.height * 0.5f + block * 0.5f - ascent_ * k;
    const float inverse = 1.0f / static_cast<float>(atlasSize_);
    std::size_t start = 0;
    // The <= gives the empty line after a final newline its own pass, matching the count above:
    // "a\n" makes two lines, and empty text one line without quads.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const float width = LineWidth(line, size);
        float x = alignment == engine::TextAlignment::Left     ? rect.x
                  : alignment == engine::TextAlignment::Right  ? rect.x + rect.width - width
                                                               : rect.x + (rect.width - width) * 0.5f;
        for (std::size_t i = 0; i < line.size();) {
            auto* g = static_cast<const stbtt_packedchar*>(Glyph(NextCodepoint(line, i)));
            if (!g) continue;
            // Blank glyphs such as the space give no quad but still advance x.
            if (g->x1 > g->x0) {
                // Glyph boxes are in bake pixels with y down from the baseline.
                out.push_back({x + g->xoff * k, baseline - g->yoff2 * k, x + g->xoff2 * k, baseline - g->yoff * k,
                               g->x0 * inverse, g->y1 * inverse, g->x1 * inverse, g->y0 * inverse});
            }
            x += g->xadvance * k;
        }
        baseline -= lh;
        start = end + 1;
    }
}

}  // namespace render
