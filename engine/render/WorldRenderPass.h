#pragma once
// engine::WorldRenderPass: paints the world renderers (MeshRenderer, SpriteRenderer) through a
// camera into a framebuffer, before the interface canvases go over them. Renderers are drawn by
// the render queue of their first material, then from the farthest to the nearest (there is no
// depth buffer, so far ones must go down first); equal ones keep scene order. Each renderer's
// mesh becomes screen triangles for the Painter (its rules decide coverage, sampling and
// blending): texture coordinates scaled and offset by the material, repeating; the vertex colour
// is the mesh's vertex colour times the material colour times the renderer's tint; the
// material's shader picks opaque, alpha-blended or additive painting. Triangles with a vertex
// outside the camera's near..far range are left out. Renderers that paint themselves
// (Renderer::PaintsItself) take their place in that order, painting through the same painter
// (and its scissor). Main thread only.
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Painter.h"

namespace engine {

class Camera;
class Framebuffer;
class Renderer;
class Texture2D;

class WorldRenderPass {
public:
    struct Item {
        Renderer* renderer;
        int queue;
        float distance;  // from the camera's position to the renderer's object
    };

    // One renderer's triangles in screen pixels, ready for the painter (texture repeating).
    struct Drawing {
        std::vector<PaintVertex> vertices;
        std::vector<int> indices;
        std::shared_ptr<Texture2D> texture;
        PaintBlend blend = PaintBlend::Normal;
        Renderer* self = nullptr;  // a renderer that paints itself (no vertices here)
        const Camera* camera = nullptr;
        PaintClip bounds;      // every pixel the triangles can touch
        std::uint64_t digest;  // of everything that decides the pixels
    };

    // Where canvases seen through a camera paint among the world renderers.
    static constexpr int TRANSPARENT_QUEUE = 3000;
    static constexpr int ALL_QUEUES_FROM = INT_MIN;
    static constexpr int ALL_QUEUES_TO = INT_MAX - 1;

    // The enabled renderers with a mesh on active objects of the loaded scenes whose queue lies
    // in minQueue..maxQueue, in drawing order.
    static std::vector<Item> Collect(const Camera& camera, int minQueue = ALL_QUEUES_FROM,
                                     int maxQueue = ALL_QUEUES_TO);
    // The renderer's drawing; false when it paints nothing.
    static bool Prepare(const Camera& camera, Renderer& renderer, Framebuffer& target, Drawing& out);
    static void Paint(Painter& painter, const Drawing& drawing);
    static void Draw(const Camera& camera, Framebuffer& target, int minQueue = ALL_QUEUES_FROM,
                     int maxQueue = ALL_QUEUES_TO);
};

}  // namespace engine
