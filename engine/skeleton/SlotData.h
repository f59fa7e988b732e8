#pragma once
// engine::spine::SlotData: a slot of the setup pose: the bone it hangs on, its colour (and dark
// colour, for two-colour tinting), the attachment it shows at setup and its blend mode. The
// order of the skeleton's slots is the setup draw order (first drawn first).
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

struct BoneData;

struct SlotData : std::enable_shared_from_this<SlotData> {
    int index = 0;
    std::string name;
    BoneData* boneData = nullptr;
    Color color = Color::white();
    bool hasDarkColor = false;
    Color darkColor{0, 0, 0, 1};
    std::string attachmentName;  // "" shows nothing
    BlendMode blendMode = BlendMode::Normal;
};

}  // namespace engine::spine
