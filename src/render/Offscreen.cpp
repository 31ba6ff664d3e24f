/*
 * Draws frames into renderbuffers off the screen and hands their pixels back to the CPU. The
 * constructor makes a colour and depth target and, when samples are asked for, a second
 * single-sample colour target. Drawing goes to the first after Bind; ReadPixels calls Resolve
 * itself, then reads whichever target holds plain pixels. A zero resolvedFbo_ marks the case
 * without samples throughout.
 */
#include "render/Offscreen.h"

#include <cstring>
#include <stdexcept>

#include "render/DriverScope.h"

namespace render {

Framebuffer::Framebuffer(int width, int height, int samples)
    : width_(width), height_(height) {
    DriverScope driver;
    auto storage = [&](GLuint& buffer, GLenum format, GLenum attachment, int count) {
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    };
    // Unbinds before it throws, so the default framebuffer is bound whether the check passes or
    // fails.
    auto check = [&] {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                     " framebuffer of " + std::to_string(samples) + " samples (status " +
                                     std::to_string(status) + ")");
    };
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    storage(colour_, GL_RGBA8, GL_COLOR_ATTACHMENT0, samples);
    storage(depth_, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, samples);
    check();
    if (samples > 0) {
        glGenFramebuffers(1, &resolvedFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolvedFbo_);
        // Colour alone: Resolve copies no depth.
        storage(resolvedColour_, GL_RGBA8, GL_COLOR_ATTACHMENT0, 0);
        check();
    }
}

Framebuffer::~Framebuffer() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    if (resolvedFbo_) glDeleteFramebuffers(1, &resolvedFbo_);
    if (resolvedColour_) glDeleteRenderbuffers(1, &resolvedColour_);
}

void Framebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void Framebuffer::Resolve() const {
    if (!resolvedFbo_) return;
    // The caller's draw target is put back afterwards, and becomes the read target too.
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo_);
    // A multisampled source needs equal rectangles, hence no scaling here.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
}

std::vector<std::uint8_t> Framebuffer::ReadPixels() const {
    const auto w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
    // Two buffers, as the rows are turned over: with h = 3, row 0 of rgba comes from row 2 of
    // bottomUp.
    std::vector<std::uint8_t> bottomUp(w * h * 4), rgba(w * h * 4);
    DriverScope driver;
    Resolve();
    // Must follow Resolve, which changes the read binding.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFbo_ ? resolvedFbo_ : fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads rows from the bottom; pictures start at the top.
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(&rgba[y * w * 4], &bottomUp[(h - 1 - y) * w * 4], w * 4);
    // Blending can leave any alpha in the target, so bytes 3, 7, 11 and so on are overwritten.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

void Finish() {
    DriverScope driver;
    glFinish();
}

}  // namespace render
