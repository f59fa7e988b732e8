#pragma once
// engine::spine::Atlas: a texture atlas: pages (PNG images, found by asset name) and named
// regions on them (docs/formats.md, "Texture atlases"). Region rectangles are given in pixels
// from the image's upper-left corner, as image editors show them; a region's uvs are texture
// coordinates with v up, like the painter's. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Texture2D;
}

namespace engine::spine {

struct AtlasPage {
    std::string image;  // asset name of the PNG
    int width = 0, height = 0;
    std::shared_ptr<Texture2D> texture;  // null until resolved (or when the image is missing)
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 1, v2 = 1;  // lower-left and upper-right corners

    // The texture coordinate of (fx, fy) across the region, each 0..1 from its lower-left corner.
    float U(float fx) const { return u + (u2 - u) * fx; }
    float V(float fy) const { return v + (v2 - v) * fy; }
};

class Atlas {
public:
    // Null with the reason in `error` when the text is not an atlas this runtime reads.
    static std::shared_ptr<Atlas> Parse(std::string_view json, std::string& error);
    // One page of the given size holding the given regions (tests and generated characters).
    static std::shared_ptr<Atlas> Make(std::shared_ptr<Texture2D> texture, std::vector<AtlasRegion> regions);
    // Several pages, the regions on the pages their `page` names (null, logged, when one is out
    // of range).
    static std::shared_ptr<Atlas> Make(std::vector<std::shared_ptr<Texture2D>> textures,
                                       std::vector<AtlasRegion> regions);

    const std::vector<AtlasPage>& pages() const { return pages_; }
    std::vector<AtlasPage>& pages() { return pages_; }
    const AtlasRegion* FindRegion(std::string_view name) const;
    // Looks the page images up by asset name (TextureLookup); a missing one is logged.
    void ResolveTextures();

private:
    void ComputeUVs();
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace engine::spine
