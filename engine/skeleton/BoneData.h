#pragma once
// engine::spine::BoneData: a bone of a skeleton's setup pose: its place in the tree (parents come
// before their children), its local translation, rotation (degrees, counter-clockwise), scale
// and shear (degrees), its length (for tools) and how it inherits its parent's transform.
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

struct BoneData : std::enable_shared_from_this<BoneData> {
    int index = 0;
    std::string name;
    BoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
};

}  // namespace engine::spine
