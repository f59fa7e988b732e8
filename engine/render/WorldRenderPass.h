#pragma once
// engine::WorldRenderPass: paints the world renderers (MeshRenderer, SpriteRenderer) through a
// camera into a framebuffer, before the interface canvases go over them. Renderers are drawn by
// the render queue of their first material, then from the farthest to the nearest (there is no
// depth buffer, so far ones must go down first); equal ones keep scene order. Texture
// coordinates are scaled and offset by the material and repeat; texels are sampled nearest,
// tinted by the material colour and the renderer's tint, and blended over what is there.
// Triangles with a vertex outside the camera's near..far range are left out. Main thread only.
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

    // The enabled renderers with a mesh on active objects of the loaded scenes, in drawing order.
    static std::vector<Item> Collect(const Camera& camera);
    static void Draw(const Camera& camera, Framebuffer& target);
};

}  // namespace engine
