#pragma once
// Framebuffer: RGBA pixels of a width x height surface. Pixel (0, 0) is the lower-left corner,
// as screen coordinates count. The screen's framebuffer (Framebuffer::ScreenBuffer()) follows the
// Screen size: it is resized (and cleared) on access when the screen size has changed. The
// renderers paint into it; screen capture reads it. Every write (and every handing out of the
// writable bytes) counts as a change, so a painter or a window can tell whether the pixels may
// differ from when it last looked. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/render/Color32.h"

namespace engine {

class Framebuffer {
public:
    Framebuffer() = default;
    Framebuffer(int width, int height);
    // A copy is another framebuffer (its own serial); assigning over one is a write.
    Framebuffer(const Framebuffer& other);
    Framebuffer& operator=(const Framebuffer& other);

    // Sides below 0 become 0. Resizing clears to the clear colour.
    void Resize(int width, int height);
    void Clear(Color32 color);

    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the surface: reads give transparent black, writes do nothing.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    // Fills the part of the rectangle that lies on the surface.
    void FillRect(int x, int y, int width, int height, Color32 color);

    // Row-major from the bottom row, 4 bytes per pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The same bytes for painters that write whole spans (counts as a change).
    std::uint8_t* data() {
        ++changeCount_;
        return pixels_.data();
    }

    // This framebuffer among all made in the process, and how many writes it has had.
    std::uint64_t serial() const { return serial_; }
    std::uint64_t changeCount() const { return changeCount_; }

    // The screen's framebuffer, sized like the Screen.
    static Framebuffer& ScreenBuffer();

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    static std::uint64_t NextSerial();

    std::uint64_t serial_ = NextSerial();
    std::uint64_t changeCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
