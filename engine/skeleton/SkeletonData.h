#pragma once
// engine::spine::SkeletonData: everything a skeleton's instances share: bones (parents first),
// slots (setup draw order), skins (the one named "default" is the default skin), events and
// animations. Loaded by SkeletonJson; immutable once loaded, shared by its skeletons.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/EventData.h"
#include "engine/skeleton/SlotData.h"

namespace engine::spine {

class Animation;
class Skin;

class SkeletonData : public std::enable_shared_from_this<SkeletonData> {
public:
    std::string name;
    float width = 0, height = 0;
    std::vector<std::shared_ptr<BoneData>> bones;
    std::vector<std::shared_ptr<SlotData>> slots;
    std::vector<std::shared_ptr<Skin>> skins;
    std::shared_ptr<Skin> defaultSkin;
    std::vector<std::shared_ptr<EventData>> events;
    std::vector<std::shared_ptr<Animation>> animations;

    BoneData* FindBone(std::string_view name) const;
    int FindBoneIndex(std::string_view name) const;
    SlotData* FindSlot(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    Skin* FindSkin(std::string_view name) const;
    EventData* FindEvent(std::string_view name) const;
    Animation* FindAnimation(std::string_view name) const;
    std::shared_ptr<Animation> FindAnimationShared(std::string_view name) const;
};

}  // namespace engine::spine
