#pragma once
// engine::PngImage: PNG bytes decoded to 8-bit RGBA rows, bottom row first (the engine's order).
// Every PNG colour type and depth is converted; gamma and colour profiles are ignored, so the same
// file gives the same pixels everywhere. Input is outside data: before any pixel memory is taken
// the header's sizes are checked against a side limit and a pixel limit, and the file must hold
// enough compressed image data to make that many pixels (deflate packs at most 1032 bytes into
// one), so a short file that claims a huge image costs nothing. Broken files fail with a reason,
// never a crash.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngImage {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    // Deflate's best: one byte of compressed data never stands for more than this many.
    static constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

    // False with the reason in `error` when the bytes are not a PNG this engine takes: not a PNG,
    // broken, a side above `maxSide`, more than `maxPixels` pixels, or too little image data for
    // the size it claims.
    bool Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::uint64_t maxPixels, std::string& error);
    // Any image up to maxSide x maxSide.
    bool Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::string& error);
};

}  // namespace engine
