// Pictures written as PNG files read back pixel for pixel, whatever their rows hold, and a
// failed write says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "render/Offscreen.h"

namespace {

namespace fs = std::filesystem;

// One picture to write and read back. `value` is a plain function pointer, so the lambdas given
// for it can't capture; it is asked for each channel of each pixel, 0 to 3, with 3 the alpha.
struct Sample {
    const char* name;
    int width, height;
    std::uint8_t (*value)(int x, int y, int channel);
};

// The file's picture data unpacked by zlib itself, which checks the stream's end and checksum
// (stb's reader checks neither); empty when zlib refuses it.
std::vector<std::uint8_t> StrictlyUnpacked(const fs::path& file, std::size_t expected) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> data;
    // Chunks start after the 8-byte PNG signature. Each takes 12 bytes beside its data: length,
    // type and checksum, 4 bytes each.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // The length is stored high byte first. Widening to size_t before shifting keeps a top
        // byte of 128 or more from overflowing an int.
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        // A chunk that claims more than the file holds ends the walk before any iterator could
        // pass the end.
        if (at + 12 + length > bytes.size()) break;
        // The picture may be split over several IDAT chunks that form one zlib stream, so their
        // data is joined before unpacking.
        if (std::string(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8) == "IDAT")
            data.insert(data.end(), bytes.begin() + static_cast<long>(at) + 8,
                        bytes.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    std::vector<std::uint8_t> out(expected);
    uLongf size = static_cast<uLongf>(out.size());
    // `size` goes in as the room in `out` and comes back as the bytes written: a longer stream
    // fails for lack of room, a shorter one fails the comparison.
    if (uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK || size != expected)
        return {};
    return out;
}

TEST(Png, WrittenPicturesReadBackPixelForPixel) {
    const Sample samples[] = {
        {"one pixel", 1, 1, [](int, int, int c) { return static_cast<std::uint8_t>(40 * c + 7); }},
        {"flat sky", 64, 33, [](int, int, int c) { return static_cast<std::uint8_t>(c == 3 ? 255 : 200 - 30 * c); }},
        {"gradient", 97, 50,
         [](int x, int y, int c) { return static_cast<std::uint8_t>(c == 3 ? 255 : (x * 3 + y * 5 + c * 60) % 256); }},
        {"noise", 31, 17,
         [](int x, int y, int c) {
             // Unsigned arithmetic wraps, so the hash gives the same bytes on every run.
             std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                               static_cast<std::uint32_t>(c) * 83492791u;
             h ^= h >> 13;
             h *= 0x5bd1e995u;
             return static_cast<std::uint8_t>(h >> 24);
         }},
        // Tall enough to be packed in bands of rows on several threads.
        {"frame", 301, 530,
         [](int x, int y, int c) {
             if (c == 3) return std::uint8_t{255};
             if (y < 200) return static_cast<std::uint8_t>(120 + c * 40);  // sky
             return static_cast<std::uint8_t>((x / 7 * 31 + y / 5 * 17 + c * 90 + (x * y) % 13) % 256);
         }},
    };
    // The process id keeps test processes running at once from sharing a file.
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
        // PNG puts a filter byte before each row: the one-pixel picture unpacks to 1 * 4 + 1 = 5
        // bytes, the frame to 1205 * 530 = 638650. A refused stream comes back empty and fails
        // here.
        EXPECT_EQ(StrictlyUnpacked(file, static_cast<std::size_t>(s.width * 4 + 1) * static_cast<std::size_t>(s.height)).size(),
                  static_cast<std::size_t>(s.width * 4 + 1) * static_cast<std::size_t>(s.height))
            << s.name << ": zlib refuses the stream";
    }
    fs::remove(file);
}

TEST(Png, PixelsThatDoNotFitTheSizeAreRefused) {
    std::string error;
    // Three bytes a pixel make 48, where 4 by 4 RGBA needs 64.
    EXPECT_FALSE(render::WritePng("unused.png", 4, 4, std::vector<std::uint8_t>(4 * 4 * 3), error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

}  // namespace
