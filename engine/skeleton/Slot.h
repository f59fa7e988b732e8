#pragma once
// engine::spine::Slot: a slot of a skeleton instance: its bone, colour (and dark colour), the
// attachment it shows now and the deform offsets animations give that attachment.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/skeleton/SlotData.h"

namespace engine::spine {

class Attachment;
class Bone;
class Skeleton;

class Slot : public std::enable_shared_from_this<Slot> {
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& data() const { return data_; }
    Bone& bone() const { return bone_; }
    Skeleton& skeleton() const;

    Color color = Color::white();
    Color darkColor{0, 0, 0, 1};
    bool hasDarkColor = false;
    // Vertex offsets for the current mesh attachment; empty: none (a new attachment clears them).
    std::vector<float> deform;

    Attachment* attachment() const { return attachment_; }
    void SetAttachment(Attachment* attachment);
    void SetToSetupPose();

private:
    const SlotData& data_;
    Bone& bone_;
    Attachment* attachment_ = nullptr;
};

}  // namespace engine::spine
