#pragma once
// engine::PngImage: PNG bytes decoded to 8-bit RGBA rows, bottom row first (the engine's order).
// Every PNG colour type and depth is converted; gamma and colour profiles are ignored, so the same
// file gives the same pixels everywhere. Input is outside data: sizes are checked against a side
// limit before any pixel memory is taken, and broken files fail with a reason, never a crash.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngImage {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    // False with the reason in `error` when the bytes are not a PNG this engine takes.
    bool Decode(const std::uint8_t* data, std::size_t size, int maxSide, std::string& error);
};

}  // namespace engine
