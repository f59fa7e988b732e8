#pragma once
// engine::UIRenderer: paints the interface into the screen framebuffer at the frame loop's
// rendering step: the layout pass, then a clear to the main camera's background colour (opaque;
// black without a camera), then the world renderers through the main camera (WorldRenderPass)
// up to the transparent queue, the canvases seen through a camera, the world renderers of later
// queues, and last the overlay canvases; within each group every sorting-root canvas in order (UILayout::SortingRoots),
// each graphic in drawing order with its colour times its tint and canvas-group alpha, clipped
// by the rectangle masks above it. Screenshots taken after the step show the result.
// Main thread only.
#include "engine/render/Color32.h"

namespace engine {

class Framebuffer;

class UIRenderer {
public:
    // Adds the rendering callback to the frame loop (again after Engine::Reset); returns its id.
    static int Attach();
    // Layout, clear, world renderers and canvases into `target`.
    static void PaintFrame(Framebuffer& target);
    // The canvases alone, over what `target` holds.
    static void PaintCanvases(Framebuffer& target);
    static Color32 ClearColor();

private:
    enum class CanvasLayer { All, SeenThroughCamera, Overlay };
    static void PaintSortingRoots(Framebuffer& target, CanvasLayer layer);
};

}  // namespace engine
