#pragma once
// engine::PaintDamage: which screen rectangles a frame must repaint. Each frame the renderer
// lists what it paints, in painting order, as entries: the object, a digest of everything that
// decides its pixels (mesh, colours, texture and its version, placement, clip) and the pixel
// rectangle it can touch. Against the last frame's list, an entry that is new, gone, or whose
// digest or rectangle changed damages its old and its new rectangle; a change of drawing order
// among the others, another target, a resized one, one written by someone else since, or a new
// clear colour damages everything. The damaged rectangles come back merged until no two
// overlap (so each pixel is painted once per frame); many small ones or most of the screen
// become the whole screen. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/render/Painter.h"

namespace engine {

class PaintDamage {
public:
    struct Entry {
        std::int64_t id = 0;
        std::uint64_t digest = 0;
        PaintClip bounds{};
    };
    // What the frame paints into.
    struct Target {
        std::uint64_t serial = 0;       // Framebuffer::serial
        std::uint64_t changeCount = 0;  // Framebuffer::changeCount before painting
        int width = 0, height = 0;
        std::uint32_t clearColour = 0;
    };

    // The rectangles to repaint this frame; the entries become the last frame's list.
    std::vector<PaintClip> Update(std::vector<Entry> entries, const Target& target);
    // After painting: the target's change count, so that writes by others show next frame.
    void Painted(std::uint64_t changeCount) { last_.changeCount = changeCount; }
    // The next frame repaints everything.
    void Invalidate() { valid_ = false; }

private:
    bool OrderKept(const std::vector<Entry>& now) const;

    std::vector<Entry> entries_;
    Target last_{};
    bool valid_ = false;
};

}  // namespace engine
