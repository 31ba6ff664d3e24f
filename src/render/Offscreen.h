#pragma once
// A framebuffer of its own (colour and depth) that frames are drawn into and read back from, and
// the PNG files they are written to (zlib) and read back from (stb_image).
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

class Framebuffer {
public:
    // Needs a current GL context; throws when incomplete. With `samples` the frame is drawn
    // multisampled and resolved into plain pixels by Resolve (the window itself draws one sample
    // a pixel, its outlines smoothed by the renderer).
    Framebuffer(int width, int height, int samples = 0);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    void Bind() const;
    int width() const { return width_; }
    int height() const { return height_; }
    // Averages the samples into the plain pixels ReadPixels returns (nothing to do without).
    void Resolve() const;
    // RGBA rows from the top, fully opaque.
    std::vector<std::uint8_t> ReadPixels() const;

private:
    int width_, height_;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    GLuint resolvedFbo_ = 0, resolvedColour_ = 0;
};

// Waits until every GL command given so far has been carried out (software GL draws at this
// point), so a frame's cost can be timed.
void Finish();

// Writes RGBA rows (from the top) as a PNG; false with the reason in `error` when it cannot.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);
// Reads a PNG as RGBA rows from the top; false with the reason in `error` when it cannot.
bool ReadPng(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error);

}  // namespace render
