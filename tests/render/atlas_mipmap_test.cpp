// The interface font's mipmaps are made on the CPU at start-up instead of by the driver; they
// must be the driver's own, or the text of every picture would change. If a new driver filters
// otherwise, this says so.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "render/Font.h"
#include "render/UiRenderer.h"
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
