/*
 * Swaps a slot's attachment and restores its setup pose, finding the setup attachment through the
 * bone's skeleton.
 */
#include "engine/skeleton/Slot.h"

#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"

namespace engine::spine {

Slot::Slot(const SlotData& data, Bone& bone) : data_(data), bone_(bone) {}

Skeleton& Slot::skeleton() const { return bone_.skeleton(); }

void Slot::SetAttachment(Attachment* attachment) {
    // Setting the same attachment again keeps its deform offsets; they fit one attachment's
    // vertices, so a real change drops them.
    if (attachment == attachment_) return;
    attachment_ = attachment;
    deform.clear();  // keeps its storage for the next mesh
}

void Slot::SetToSetupPose() {
    color = data_.color;
    darkColor = data_.darkColor;
    hasDarkColor = data_.hasDarkColor;
    SetAttachment(data_.attachmentName.empty() ? nullptr : skeleton().GetAttachment(data_.index, data_.attachmentName));
}

}  // namespace engine::spine
