// Pictures written as PNG files read back pixel for pixel, whatever their rows hold, and a
// failed write says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/Offscreen.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    const char* name;
    int width, height;
    std::uint8_t (*value)(int x, int y, int channel);
};

TEST(Png, WrittenPicturesReadBackPixelForPixel) {
    const Sample samples[] = {
        {"one pixel", 1, 1, [](int, int, int c) { return static_cast<std::uint8_t>(40 * c + 7); }},
        {"flat sky", 64, 33, [](int, int, int c) { return static_cast<std::uint8_t>(c == 3 ? 255 : 200 - 30 * c); }},
        {"gradient", 97, 50,
         [](int x, int y, int c) { return static_cast<std::uint8_t>(c == 3 ? 255 : (x * 3 + y * 5 + c * 60) % 256); }},
        {"noise", 31, 17,
         [](int x, int y, int c) {
             std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                               static_cast<std::uint32_t>(c) * 83492791u;
             h ^= h >> 13;
             h *= 0x5bd1e995u;
             return static_cast<std::uint8_t>(h >> 24);
         }},
    };
    const fs::path file = fs::temp_directory_path() / ("rungs_png_test_" + std::to_string(::getpid()) + ".png");
    for (const Sample& s : samples) {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < 4; ++c) rgba.push_back(s.value(x, y, c));
        std::string error;
        ASSERT_TRUE(render::WritePng(file, s.width, s.height, rgba, error)) << s.name << ": " << error;
        int w = 0, h = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(render::ReadPng(file, w, h, back, error)) << s.name << ": " << error;
        EXPECT_EQ(w, s.width) << s.name;
        EXPECT_EQ(h, s.height) << s.name;
        EXPECT_TRUE(back == rgba) << s.name;
    }
    fs::remove(file);
}

TEST(Png, PixelsThatDoNotFitTheSizeAreRefused) {
    std::string error;
    EXPECT_FALSE(render::WritePng("unused.png", 4, 4, std::vector<std::uint8_t>(4 * 4 * 3), error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

}  // namespace
