/*
 * Looks up a skeleton's parts by name with linear scans that stop at the first match, so a
 * duplicate name hides the later entry. A missing name gives null or -1. The raw pointers belong
 * to the SkeletonData's lists; FindAnimationShared alone hands out shared ownership.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skin.h"

namespace engine::spine {

namespace {
// T needs a `name` data member; skins and animations offer name() as a call, hence their own loops
// below.
template <class T>
int IndexByName(const std::vector<std::shared_ptr<T>>& items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

BoneData* SkeletonData::FindBone(std::string_view n) const {
    const int i = IndexByName(bones, n);
    return i < 0 ? nullptr : bones[static_cast<std::size_t>(i)].get();
}
int SkeletonData::FindBoneIndex(std::string_view n) const { return IndexByName(bones, n); }
SlotData* SkeletonData::FindSlot(std::string_view n) const {
    const int i = IndexByName(slots, n);
    return i < 0 ? nullptr : slots[static_cast<std::size_t>(i)].get();
}
int SkeletonData::FindSlotIndex(std::string_view n) const { return IndexByName(slots, n); }
Skin* SkeletonData::FindSkin(std::string_view n) const {
    for (const auto& s : skins)
        if (s->name() == n) return s.get();
    return nullptr;
}
EventData* SkeletonData::FindEvent(std::string_view n) const {
    const int i = IndexByName(events, n);
    return i < 0 ? nullptr : events[static_cast<std::size_t>(i)].get();
}
// The temporary shared_ptr dies here, but the pointer stays valid because `animations` still holds
// the animation.
Animation* SkeletonData::FindAnimation(std::string_view n) const { return FindAnimationShared(n).get(); }
std::shared_ptr<Animation> SkeletonData::FindAnimationShared(std::string_view n) const {
    for (const auto& a : animations)
        if (a->name() == n) return a;
    return nullptr;
}

}  // namespace engine::spine
