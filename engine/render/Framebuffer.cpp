/*
 * Keeps the surface as one block of bytes, four per pixel, row after row from the bottom. The
 * writing methods clip to the surface and raise the change count that observers compare. Resize
 * goes through Clear, so a resized surface is opaque black and counts as changed.
 */
#include "engine/render/Framebuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/runtime/Screen.h"

namespace engine {

Framebuffer::Framebuffer(int width, int height) { Resize(width, height); }

// The serial and change count are left out of the list, so their default initialisers run: a new
// serial and a count of 0.
Framebuffer::Framebuffer(const Framebuffer& other)
    : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {}

// The serial stays with the target, since only its contents change. Self-assignment returns before
// the count because nothing is written.
Framebuffer& Framebuffer::operator=(const Framebuffer& other) {
    if (this == &other) return *this;
    ++changeCount_;
    width_ = other.width_, height_ = other.height_, pixels_ = other.pixels_;
    return *this;
}

std::uint64_t Framebuffer::NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
}

void Framebuffer::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    Clear(Color32(0, 0, 0, 255));
}

void Framebuffer::Clear(Color32 color) {
    ++changeCount_;
    if (pixels_.empty()) return;
    // One pixel, then doubling copies: the painter clears every frame.
    pixels_[0] = color.r, pixels_[1] = color.g, pixels_[2] = color.b, pixels_[3] = color.a;
    // The filled part doubles each time and the last copy is cut to fit: 20 bytes take copies of
    // 4, 8 and 4. As n never exceeds done, source and target don't overlap, which memcpy requires.
    for (std::size_t done = 4; done < pixels_.size();) {
        const std::size_t n = std::min(done, pixels_.size() - done);
        std::memcpy(pixels_.data() + done, pixels_.data(), n);
        done += n;
    }
}

Color32 Framebuffer::GetPixel(int x, int y) const {
    if (!Inside(x, y)) return Color32(0, 0, 0, 0);
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return Color32(p[0], p[1], p[2], p[3]);
}

void Framebuffer::SetPixel(int x, int y, Color32 color) {
    if (!Inside(x, y)) return;
    ++changeCount_;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void Framebuffer::FillRect(int x, int y, int width, int height, Color32 color) {
    // Counted before clipping, so even a fill that lies wholly off the surface registers as a
    // change.
    ++changeCount_;
    // x = -3 with width 10 gives x0 = 0 and x1 = 7. A negative width or height counts as 0 and
    // fills nothing.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // In 64 bits: a far-off rectangle must not wrap around onto the surface.
    int x1 = static_cast<int>(std::min<long long>(width_, static_cast<long long>(x) + std::max(0, width)));
    int y1 = static_cast<int>(std::min<long long>(height_, static_cast<long long>(y) + std::max(0, height)));
    if (x0 >= x1 || y0 >= y1) return;
    // The first row pixel by pixel, the others copied from it.
    const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    std::uint8_t* first = &pixels_[(static_cast<std::size_t>(y0) * width_ + x0) * 4];
    for (std::size_t i = 0; i < rowBytes; i += 4)
        first[i] = color.r, first[i + 1] = color.g, first[i + 2] = color.b, first[i + 3] = color.a;
    for (int row = y0 + 1; row < y1; ++row)
        std::memcpy(&pixels_[(static_cast<std::size_t>(row) * width_ + x0) * 4], first, rowBytes);
}

// The same object is returned each time, so its serial survives a resize. Pointers taken from
// data() may not, and should be fetched again after this call.
Framebuffer& Framebuffer::ScreenBuffer() {
    static Framebuffer screen;
    if (screen.width() != Screen::width() || screen.height() != Screen::height()) {
        screen.Resize(Screen::width(), Screen::height());
    }
    return screen;
}

}  // namespace engine
