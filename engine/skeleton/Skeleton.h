#pragma once
// engine::spine::Skeleton: one posable instance of a SkeletonData: bones, slots, the draw order,
// the skin, a colour, its position and scale in its renderer's space. Flips are the signs of the
// scale (flipX: scaleX < 0). Animations set the local pose; UpdateWorldTransform works out every
// bone's world transform, parents before children. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine::spine {

class Attachment;
class Bone;
class SkeletonData;
class Skin;
class Slot;

class Skeleton : public std::enable_shared_from_this<Skeleton> {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    ~Skeleton();

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataShared() const { return data_; }
    const std::vector<std::shared_ptr<Bone>>& bones() const { return bones_; }
    const std::vector<std::shared_ptr<Slot>>& slots() const { return slots_; }
    std::vector<Slot*>& drawOrder() { return drawOrder_; }
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }
    Bone* rootBone() const { return bones_.empty() ? nullptr : bones_.front().get(); }

    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    Color color = Color::white();
    float time = 0;
    bool flipX() const { return scaleX < 0; }
    bool flipY() const { return scaleY < 0; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void Update(float delta) { time += delta; }

    Bone* FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;

    Skin* skin() const { return skin_.get(); }
    // Switches skins. From no skin, slots show the new skin's attachment for their setup name;
    // otherwise slots whose attachment came from the old skin take the new skin's of the same
    // name (or none). False (and logged) for a name the data does not have.
    bool SetSkin(std::string_view name);
    void SetSkin(std::shared_ptr<Skin> skin);
    // The skin's attachment of that name, else the default skin's.
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    Attachment* GetAttachment(std::string_view slotName, std::string_view name) const;
    // An empty name clears the slot. False (and logged) when the slot or attachment is unknown.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName);

    // The axis-aligned box around every region and mesh attachment shown (false when none).
    bool GetBounds(float& x, float& y, float& width, float& height) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<Bone>> bones_;
    std::vector<std::shared_ptr<Slot>> slots_;
    std::vector<Slot*> drawOrder_;
    std::shared_ptr<Skin> skin_;
};

}  // namespace engine::spine
