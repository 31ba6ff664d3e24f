#include "render/Offscreen.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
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
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
}

std::vector<std::uint8_t> Framebuffer::ReadPixels() const {
    const auto w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> bottomUp(w * h * 4), rgba(w * h * 4);
    DriverScope driver;
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFbo_ ? resolvedFbo_ : fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL reads rows from the bottom; pictures start at the top.
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(&rgba[y * w * 4], &bottomUp[(h - 1 - y) * w * 4], w * 4);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

void Finish() {
    DriverScope driver;
    glFinish();
}

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    // Encoded in memory and written here, so a write that fails (a full disk) is not taken for a
    // picture: stb's own file writer does not look at what fwrite and fclose say.
    std::vector<std::uint8_t> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the picture for " + path.string();
        return false;
    }
    errno = 0;
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        error = "cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const int e = writeErrno ? writeErrno : errno;
        error = "cannot write " + path.string() + (e ? std::string(": ") + std::strerror(e) : std::string());
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error) {
    int channels = 0;
    stbi_uc* data = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    if (!data) {
        error = "cannot read " + path.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    rgba.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace render
