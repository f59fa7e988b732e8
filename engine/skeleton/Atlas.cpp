/*
 * Builds an atlas either from JSON text or from textures already at hand, and finds its regions by
 * name. Both routes fill the pages and regions first and end in ComputeUVs, which needs the page
 * sizes. Parsed pages start with no texture, so ResolveTextures has to run before they have one;
 * region uvs do not depend on it.
 */
#include "engine/skeleton/Atlas.h"

#include <cmath>

#include "engine/core/Value.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLookup.h"
#include "engine/runtime/Debug.h"

namespace engine::spine {

namespace {
// Accepts only a whole number in lo..hi and leaves `out` untouched otherwise, so 3.0 passes and
// 3.5 fails.
bool IntMember(const Value& map, std::string_view key, int lo, int hi, int& out) {
    const Value* v = map.Find(key);
    if (!v || !v->IsNumber()) return false;
    const double d = v->AsFloat();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    // Checking the range first also keeps the cast to int defined.
    if (!(d >= lo && d <= hi) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}
}  // namespace

std::shared_ptr<Atlas> Atlas::Parse(std::string_view json, std::string& error) {
    Value doc;
    if (!Value::ParseJson(json, doc, &error)) {
        error = "not JSON: " + error;
        return nullptr;
    }
    const Value* pages = doc.Find("pages");
    if (!doc.IsMap() || !pages || !pages->IsArray() || pages->Size() == 0) {
        error = "an atlas is an object with a non-empty \"pages\" array";
        return nullptr;
    }
    auto atlas = std::make_shared<Atlas>();
    for (std::size_t i = 0; i < pages->Size(); ++i) {
        const Value& p = pages->At(i);
        const std::string where = "page " + std::to_string(i);
        AtlasPage page;
        page.image = p.GetString("image");
        if (page.image.empty() || !IntMember(p, "width", 1, Texture2D::MAX_SIDE, page.width) ||
            !IntMember(p, "height", 1, Texture2D::MAX_SIDE, page.height)) {
            error =
                where + ": needs \"image\", and \"width\" and \"height\" in 1.." + std::to_string(Texture2D::MAX_SIDE);
            return nullptr;
        }
        const Value* regions = p.Find("regions");
        if (!regions || !regions->IsArray()) {
            error = where + ": \"regions\" is not an array";
            return nullptr;
        }
        for (std::size_t j = 0; j < regions->Size(); ++j) {
            const Value& r = regions->At(j);
            AtlasRegion region;
            region.page = static_cast<int>(i);
            region.name = r.GetString("name");
            // The order of the tests matters: x and y are read first because they bound the size.
            // On a page 256 wide, x = 200 allows a width of at most 56.
            const bool placed = IntMember(r, "x", 0, page.width - 1, region.x) &&
                                IntMember(r, "y", 0, page.height - 1, region.y) &&
                                IntMember(r, "width", 1, page.width - region.x, region.width) &&
                                IntMember(r, "height", 1, page.height - region.y, region.height);
            if (region.name.empty() || !placed) {
                error = where + " region " + std::to_string(j) +
                        ": needs a \"name\" and x, y, width, height inside the page";
                return nullptr;
            }
            // Regions of earlier pages are searched too, so a name is unique across the whole
            // atlas, as FindRegion takes no page.
            if (atlas->FindRegion(region.name)) {
                error = where + ": a second region named \"" + region.name + "\"";
                return nullptr;
            }
            atlas->regions_.push_back(std::move(region));
        }
        atlas->pages_.push_back(std::move(page));
    }
    atlas->ComputeUVs();
    return atlas;
}

std::shared_ptr<Atlas> Atlas::Make(std::shared_ptr<Texture2D> texture, std::vector<AtlasRegion> regions) {
    // With a single page, whatever page number the caller left in a region is overwritten, so the
    // range check below cannot fail.
    for (AtlasRegion& r : regions) r.page = 0;
    return Make(std::vector<std::shared_ptr<Texture2D>>{std::move(texture)}, std::move(regions));
}

std::shared_ptr<Atlas> Atlas::Make(std::vector<std::shared_ptr<Texture2D>> textures, std::vector<AtlasRegion> regions) {
    auto atlas = std::make_shared<Atlas>();
    // A null texture still gets a page, of size 1 x 1, so the page numbers in the regions keep
    // matching the texture list. The pointer is moved only after its size and name have been read.
    for (auto& texture : textures) {
        AtlasPage page;
        page.width = texture ? texture->width() : 1;
        page.height = texture ? texture->height() : 1;
        page.image = texture ? texture->GetName() : std::string();
        page.texture = std::move(texture);
        atlas->pages_.push_back(std::move(page));
    }
    // Checked before ComputeUVs, which indexes pages_ by r.page without a test of its own.
    for (const AtlasRegion& r : regions) {
        if (r.page < 0 || static_cast<std::size_t>(r.page) >= atlas->pages_.size()) {
            Debug::LogError("Atlas: region \"" + r.name + "\" is on page " + std::to_string(r.page) + " of " +
                            std::to_string(atlas->pages_.size()));
            return nullptr;
        }
    }
    atlas->regions_ = std::move(regions);
    atlas->ComputeUVs();
    return atlas;
}

// Divides pixel rectangles by the page size. On a page 100 high, a region with y = 10 and height =
// 20 gets v = 0.7 and v2 = 0.9.
void Atlas::ComputeUVs() {
    for (AtlasRegion& r : regions_) {
        const AtlasPage& p = pages_[static_cast<std::size_t>(r.page)];
        const float w = static_cast<float>(std::max(p.width, 1)), h = static_cast<float>(std::max(p.height, 1));
        r.u = r.x / w, r.u2 = (r.x + r.width) / w;
        // Rows count from the top in the atlas, texture v from the bottom.
        r.v = 1 - (r.y + r.height) / h, r.v2 = 1 - r.y / h;
    }
}

// A linear search for an exact match. The pointer refers into regions_, so it must not outlive the
// atlas.
const AtlasRegion* Atlas::FindRegion(std::string_view name) const {
    for (const AtlasRegion& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

void Atlas::ResolveTextures() {
    for (AtlasPage& p : pages_) {
        // Pages that already have a texture are kept, so a repeated call only retries the missing
        // ones.
        if (p.texture) continue;
        p.texture = TextureLookup::Find(p.image);
        if (!p.texture) Debug::LogError("Atlas: page image \"" + p.image + "\" not found");
    }
}

}  // namespace engine::spine
