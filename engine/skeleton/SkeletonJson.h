#pragma once
// engine::spine::SkeletonJson: reads a skeleton's JSON text (docs/formats.md, "Skeletons") into
// SkeletonData, with attachments bound to an atlas's regions (a region attachment or mesh whose
// region the atlas lacks is an error; without an atlas attachments keep unit uvs). Every
// position is multiplied by `scale` (pixels to world units). Malformed data — a wrong type, an
// unknown bone, slot, skin, attachment or event, a parent after its child, keys out of time
// order, indices out of range, numbers that are not finite, sizes beyond the limits — gives null
// and a message naming where it is. Nothing is logged here; callers log.
#include <memory>
#include <string>
#include <string_view>

namespace engine::spine {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    static constexpr std::size_t MAX_ITEMS = 10000;     // bones, slots, skins, animations, keys per timeline
    static constexpr std::size_t MAX_VERTICES = 65536;  // per attachment

    static std::shared_ptr<SkeletonData> Read(std::string_view json, const Atlas* atlas, float scale,
                                              std::string& error);
};

}  // namespace engine::spine
