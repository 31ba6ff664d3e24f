// The interface font's mipmaps and its text outline are made on the CPU at start-up instead of by
// the driver: the mipmaps must be the driver's own, or the text of every picture would change (if
// a new driver filters otherwise, this says so), and the outline must ring the glyphs within the
// room the atlas leaves them.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "render/ui/Font.h"
#include "render/ui/UiRenderer.h"
#include "support/RenderSupport.h"

TEST(FontAtlas, TheMipmapsMadeAtStartAreTheDriversTexelForTexel) {
    render_test::Context();
    const render::Font font;
    int size = font.atlasWidth();
    ASSERT_EQ(size, font.atlasHeight());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, font.atlas().data());
    {
#if defined(__SANITIZE_ADDRESS__)
        // The driver keeps blit state for this call that it never frees; the game no longer
        // makes the call, only this comparison does.
        __lsan::ScopedDisabler driverBlitState;
#endif
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    // Each level is read through a framebuffer, as the pictures are.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<std::uint8_t> ours = font.atlas(), next, drivers;
    for (int level = 1; size > 1; ++level) {
        render::HalveCoverage(ours, size, next);
        size /= 2;
        drivers.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glReadPixels(0, 0, size, size, GL_RED, GL_UNSIGNED_BYTE, drivers.data());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < drivers.size(); ++i) differing += drivers[i] != next[i];
        EXPECT_EQ(differing, 0u) << "level " << level << " (" << size << " px)";
        ours.swap(next);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST(FontAtlas, TheOutlineRingsEachGlyphAndDropsBelowItWithinItsPadding) {
    // One texel of ink in an empty atlas: the glyph itself stays, a ring at the outline's
    // distance surrounds it on all eight sides, the drop lies below it (rows grow downwards) and
    // not above, and nothing reaches past the glyph's padding.
    constexpr int kSize = 32, kAt = 16;
    std::vector<std::uint8_t> glyphs(kSize * kSize, 0), outline;
    auto at = [&](const std::vector<std::uint8_t>& v, int x, int y) { return static_cast<int>(v[static_cast<std::size_t>(y * kSize + x)]); };
    glyphs[kAt * kSize + kAt] = 255;
    const float r = render::UiRenderer::kOutlineTexels;
    render::OutlineCoverage(glyphs, kSize, r, outline);
    ASSERT_EQ(outline.size(), glyphs.size());
    EXPECT_EQ(at(outline, kAt, kAt), 255);
    const int ring[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& d : ring) {
        const float scale = d[0] && d[1] ? r / 1.41421f : r;
        const int x = kAt + static_cast<int>(std::lround(d[0] * scale)), y = kAt + static_cast<int>(std::lround(d[1] * scale));
        EXPECT_GT(at(outline, x, y), 60) << "ring towards " << d[0] << "," << d[1];
    }
    const int drop = static_cast<int>(std::lround(1.6f * r));
    EXPECT_GT(at(outline, kAt, kAt + drop), 150);
    EXPECT_EQ(at(outline, kAt, kAt - drop - 1), 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (at(outline, x, y) == 0) continue;
            const float dx = static_cast<float>(x - kAt), dy = static_cast<float>(y - kAt);
            const bool inRing = std::hypot(dx, dy) < r + 1.5f;
            const bool inDrop = std::fabs(dx) < 1.5f && dy > 0 && dy < 1.6f * r + 1.5f;
            EXPECT_TRUE(inRing || inDrop) << "outline at " << x << "," << y;
            EXPECT_LE(std::max(std::abs(x - kAt), std::abs(y - kAt)), render::Font::kGlyphPadding) << x << "," << y;
        }
}
