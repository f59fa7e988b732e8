#pragma once
// engine::WorldRenderPass: paints the world renderers (MeshRenderer, SpriteRenderer) through a
// camera into a framebuffer, before the interface canvases go over them. Renderers are drawn by
// the render queue of their first material, then from the farthest to the nearest (there is no
// depth buffer, so far ones must go down first); equal ones keep scene order. Texture
// coordinates are scaled and offset by the material and repeat; texels are sampled nearest,
// tinted by the material colour and the renderer's tint, and blended over what is there.
// Triangles with a vertex outside the camera's near..far range are left out. Renderers that
// paint themselves (Renderer::PaintsItself) take their place in that order. Main thread only.
#include <climits>
#include <vector>

namespace engine {

class Camera;
class Framebuffer;
class Renderer;

class WorldRenderPass {
public:
    struct Item {
        Renderer* renderer;
        int queue;
        float distance;  // from the camera's position to the renderer's object
    };

    // Where canvases seen through a camera paint among the world renderers.
    static constexpr int TRANSPARENT_QUEUE = 3000;
    static constexpr int ALL_QUEUES_FROM = INT_MIN;
    static constexpr int ALL_QUEUES_TO = INT_MAX - 1;

    // The enabled renderers with a mesh on active objects of the loaded scenes whose queue lies
    // in minQueue..maxQueue, in drawing order.
    static std::vector<Item> Collect(const Camera& camera, int minQueue = ALL_QUEUES_FROM,
                                     int maxQueue = ALL_QUEUES_TO);
    static void Draw(const Camera& camera, Framebuffer& target, int minQueue = ALL_QUEUES_FROM,
                     int maxQueue = ALL_QUEUES_TO);
};

}  // namespace engine
