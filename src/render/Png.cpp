// PNG files of frames: written with zlib (a third of a shot's time went into stb's own encoder,
// for the same pixels), read with stb_image. The browser build writes no pictures.
#ifndef __EMSCRIPTEN__
#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "render/Offscreen.h"

namespace render {

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Each row goes with the filter that leaves the smaller residues: the difference to the pixel
// on the left (flat runs of sky and track) or to the one above (vertical edges, gradients).
// Rows [from, to) of `out`, which holds every row.
void FilterRows(int width, int from, int to, const std::uint8_t* rgba, std::uint8_t* out) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (std::size_t y = static_cast<std::size_t>(from); y < static_cast<std::size_t>(to); ++y) {
        const std::uint8_t* row = rgba + y * stride;
        const std::uint8_t* above = y > 0 ? row - stride : nullptr;
        std::uint8_t* filtered = &out[y * (stride + 1)];
        unsigned long sub = 0, up = 0;
        for (std::size_t i = 0; i < stride; ++i) {
            const auto s = static_cast<std::int8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
            const auto u = static_cast<std::int8_t>(row[i] - (above ? above[i] : 0));
            sub += static_cast<unsigned long>(std::abs(s));
            up += static_cast<unsigned long>(std::abs(u));
        }
        const bool useUp = above && up < sub;
        filtered[0] = useUp ? 2 : 1;
        for (std::size_t i = 0; i < stride; ++i)
            filtered[1 + i] = static_cast<std::uint8_t>(row[i] - (useUp ? above[i] : i >= 4 ? row[i - 4] : 0));
    }
}

// One band of rows, filtered and packed as raw deflate blocks that the next band's continue: all
// but the last end on a byte boundary without closing the stream. Runs of repeated residues
// only: on rendered frames (flat sky, flat faces) half the time of zlib's default level for
// files a sixth larger, still smaller than stb's; and as a run looks back one byte at most, a
// band needs nothing of the one before.
struct Band {
    int from = 0, to = 0;
    bool last = false;
    std::vector<std::uint8_t> packed;
    uLong adler = 0;
    bool ok = false;

    void Pack(int width, const std::uint8_t* rgba, std::uint8_t* filtered) {
        const std::size_t stride = static_cast<std::size_t>(width) * 4 + 1;
        FilterRows(width, from, to, rgba, filtered);
        std::uint8_t* in = filtered + static_cast<std::size_t>(from) * stride;
        const auto size = static_cast<uInt>(static_cast<std::size_t>(to - from) * stride);
        adler = adler32(adler32(0, nullptr, 0), in, size);
        z_stream z{};
        if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
        packed.resize(deflateBound(&z, size) + 16);
        z.next_in = in;
        z.avail_in = size;
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
        packed.resize(z.total_out);
        deflateEnd(&z);
    }
};

// Frames are packed in up to four bands of rows at once, each on a thread of its own (a third
// of a shot's time after its draw went into packing one 720p frame on one core). The number of
// bands follows the picture's height alone, so the same picture always gives the same bytes.
constexpr int kRowsPerBand = 128;
constexpr int kMostBands = 4;

bool EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> filtered((static_cast<std::size_t>(width) * 4 + 1) * static_cast<std::size_t>(height));
    const int count = std::clamp(height / kRowsPerBand, 1, kMostBands);
    std::vector<Band> bands(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Band& b = bands[static_cast<std::size_t>(i)];
        b.from = height * i / count;
        b.to = height * (i + 1) / count;
        b.last = i == count - 1;
    }
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < bands.size(); ++i) {
            try {
                helpers.emplace_back([&, i] { bands[i].Pack(width, rgba.data(), filtered.data()); });
            } catch (const std::system_error&) {  // no thread to be had: packed here, the same bytes
                bands[i].Pack(width, rgba.data(), filtered.data());
            }
        }
        bands[0].Pack(width, rgba.data(), filtered.data());
    }
    // The zlib stream around the bands: its header (a 32 KiB window, the fastest level) and the
    // checksum of every band's bytes in order.
    std::vector<std::uint8_t> packed = {0x78, 0x01};
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& b : bands) {
        if (!b.ok) return false;
        packed.insert(packed.end(), b.packed.begin(), b.packed.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(static_cast<std::size_t>(b.to - b.from) *
                                                                      (static_cast<std::size_t>(width) * 4 + 1)));
    }
    PutBigEndian(packed, static_cast<std::uint32_t>(adler));
    const std::size_t packedSize = packed.size();
    constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, filtered rows, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", packed.data(), packedSize);
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    // Encoded in memory and written here, so a write that fails (a full disk) is not taken for a
    // picture: what fwrite and fclose say is looked at.
    std::vector<std::uint8_t> png;
    if (!EncodePng(width, height, rgba, png)) {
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
#endif
