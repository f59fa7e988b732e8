#pragma once
// engine::UIRenderer: paints the interface into the screen framebuffer at the frame loop's
// rendering step: the layout pass, then a clear to the main camera's background colour (opaque;
// black without a camera), then the world renderers through the main camera (WorldRenderPass)
// up to the transparent queue, the canvases seen through a camera, the world renderers of later
// queues, and last the overlay canvases; within each group every sorting-root canvas in order (UILayout::SortingRoots),
// each graphic in drawing order with its colour times its tint and canvas-group alpha, clipped
// by the rectangle masks above it. Screenshots taken after the step show the result.
// A frame repaints only what changed since the frame before (PaintDamage): the damaged
// rectangles are cleared and everything over them painted again through a scissor, which gives
// the pixels a full repaint gives. An unchanged screen is not written at all. Under a rectangle
// that an opaque quad covers whole, nothing below that quad is painted (nor the clear).
// Main thread only.
#include <cstdint>

#include "engine/render/Color32.h"

namespace engine {

class Framebuffer;

class UIRenderer {
public:
    // Adds the rendering callback to the frame loop (again after Engine::Reset); returns its id.
    static int Attach();
    // Layout, clear, world renderers and canvases into `target`, where they changed.
    static void PaintFrame(Framebuffer& target);
    // The same, everything repainted, leaving what the next PaintFrame compares with alone
    // (tests and benchmarks compare the two).
    static void RepaintFrame(Framebuffer& target);
    // The canvases alone, over what `target` holds.
    static void PaintCanvases(Framebuffer& target);
    static Color32 ClearColor();
    // Pixels the last PaintFrame repainted (0 for an unchanged screen).
    static std::uint64_t lastRepaintedPixels();
};

}  // namespace engine
