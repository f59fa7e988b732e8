/*
 * Turns shared, read-only skeleton data into one posable instance and answers questions about it.
 * bones_ and slots_ run parallel to the data's lists, so an index found in the data by name is
 * also the index here. The constructor fills them once, then sets the setup pose and works out the
 * world transforms; drawOrder_ only points into slots_, which owns the slots. Attachments are
 * looked up in the current skin first and in the default skin after it, and switching skins
 * replaces only what the old skin supplied.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "engine/runtime/Debug.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/Skin.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

namespace {
// "Skeleton hero" in messages, or "Skeleton" for data without a name.
std::string Who(const SkeletonData& data) { return data.name.empty() ? "Skeleton" : "Skeleton " + data.name; }
}  // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    for (const auto& bd : data_->bones) {
        // The parent is taken from the bones already built, so the data must list every parent
        // before its children; otherwise this index would lie past the end of bones_.
        Bone* parent = bd->parent ? bones_[static_cast<std::size_t>(bd->parent->index)].get() : nullptr;
        bones_.push_back(std::make_shared<Bone>(*bd, *this, parent));
    }
    for (const auto& sd : data_->slots) {
        // Slots come second because each one is handed its bone by reference.
        slots_.push_back(std::make_shared<Slot>(*sd, *bones_[static_cast<std::size_t>(sd->boneData->index)]));
        drawOrder_.push_back(slots_.back().get());
    }
    // Pose first, transforms second: the world transforms are worked out from the local pose.
    SetToSetupPose();
    UpdateWorldTransform();
}

Skeleton::~Skeleton() = default;

void Skeleton::SetFlipX(bool flip) {
    // Only the sign changes, so the size of the scale survives: -0.5 with flip false becomes 0.5,
    // and repeating the call changes nothing.
    if (flip != flipX()) scaleX = -scaleX;
}
void Skeleton::SetFlipY(bool flip) {
    if (flip != flipY()) scaleY = -scaleY;
}

void Skeleton::UpdateWorldTransform() {
    // One pass is enough, as bones_ keeps the data's order with parents first.
    for (const auto& b : bones_) b->UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (const auto& b : bones_) b->SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // This also undoes any reordering: place i holds slot i again.
        drawOrder_[i] = slots_[i].get();
        slots_[i]->SetToSetupPose();
    }
}

Bone* Skeleton::FindBone(std::string_view name) const {
    const int i = data_->FindBoneIndex(name);
    return i < 0 ? nullptr : bones_[static_cast<std::size_t>(i)].get();
}

Slot* Skeleton::FindSlot(std::string_view name) const {
    const int i = data_->FindSlotIndex(name);
    return i < 0 ? nullptr : slots_[static_cast<std::size_t>(i)].get();
}

int Skeleton::FindSlotIndex(std::string_view name) const { return data_->FindSlotIndex(name); }

bool Skeleton::SetSkin(std::string_view name) {
    // No skin is a valid choice, not an error. The slots keep showing what they show, since the
    // overload below leaves them alone for a null skin.
    if (name.empty()) {
        SetSkin(std::shared_ptr<Skin>());
        return true;
    }
    for (const auto& s : data_->skins) {
        if (s->name() == name) {
            SetSkin(s);
            return true;
        }
    }
    Debug::LogError(Who(*data_) + ": no skin named \"" + std::string(name) + "\"");
    return false;
}

void Skeleton::SetSkin(std::shared_ptr<Skin> skin) {
    // Setting the current skin again does nothing, so attachments changed since then are not put
    // back.
    if (skin == skin_) return;
    if (skin) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = *slots_[i];
            const int index = static_cast<int>(i);
            // Coming from no skin, a slot changes only if it has a setup name that the new skin
            // knows; the others keep their attachment.
            if (!skin_) {
                const std::string& setup = slot.data().attachmentName;
                if (Attachment* a = setup.empty() ? nullptr : skin->GetAttachment(index, setup)) slot.SetAttachment(a);
            } else if (Attachment* current = slot.attachment();
                       current && skin_->GetAttachment(index, current->name) == current) {
                // Shown from the old skin: the new skin's of the same name, else the default skin's.
                Attachment* next = skin->GetAttachment(index, current->name);
                // If neither skin has the name, next stays null and the slot is emptied. An
                // attachment that did not come from the old skin never gets here, even if the new
                // skin has one of the same name.
                if (!next && data_->defaultSkin) next = data_->defaultSkin->GetAttachment(index, current->name);
                slot.SetAttachment(next);
            }
        }
    }
    // Stored last, because the loop compares against the old skin in skin_.
    skin_ = std::move(skin);
}

Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (Attachment* a = skin_->GetAttachment(slotIndex, name)) return a;
    return data_->defaultSkin ? data_->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

Attachment* Skeleton::GetAttachment(std::string_view slotName, std::string_view name) const {
    const int i = data_->FindSlotIndex(slotName);
    return i < 0 ? nullptr : GetAttachment(i, name);
}

bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    const int i = data_->FindSlotIndex(slotName);
    if (i < 0) {
        Debug::LogError(Who(*data_) + ": no slot named \"" + std::string(slotName) + "\"");
        return false;
    }
    Slot& slot = *slots_[static_cast<std::size_t>(i)];
    // Tested before the lookup, which returns null for an empty name and would make clearing a
    // slot look like an unknown attachment.
    if (attachmentName.empty()) {
        slot.SetAttachment(nullptr);
        return true;
    }
    Attachment* a = GetAttachment(i, attachmentName);
    if (!a) {
        Debug::LogError(Who(*data_) + ": slot \"" + std::string(slotName) + "\" has no attachment \"" +
                        std::string(attachmentName) + "\"");
        return false;
    }
    slot.SetAttachment(a);
    return true;
}

bool Skeleton::GetBounds(float& outX, float& outY, float& width, float& height) const {
    // The box starts inside out, so the first vertex sets all four sides. If no vertex is met,
    // minX stays above maxX, which is how the end detects an empty result and leaves the outputs
    // untouched.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> world;
    for (const Slot* slot : drawOrder_) {
        const Attachment* a = slot->attachment();
        if (!a) continue;
        if (a->type() == AttachmentType::Region) {
            // Four corners of x and y. The resize also drops what a larger mesh left in the shared
            // buffer, which the loop below would otherwise count.
            world.resize(8);
            static_cast<const RegionAttachment*>(a)->ComputeWorldVertices(slot->bone(), world.data());
        } else if (a->type() == AttachmentType::Mesh) {
            const auto* m = static_cast<const MeshAttachment*>(a);
            world.resize(static_cast<std::size_t>(m->worldVerticesLength));
            m->ComputeWorldVertices(*slot, world.data());
        } else {
            continue;
        }
        for (std::size_t i = 0; i + 1 < world.size(); i += 2) {
            minX = std::min(minX, world[i]), maxX = std::max(maxX, world[i]);
            minY = std::min(minY, world[i + 1]), maxY = std::max(maxY, world[i + 1]);
        }
    }
    if (minX > maxX) return false;
    // For x from -2 to 3, outX is -2 and width is 5.
    outX = minX, outY = minY, width = maxX - minX, height = maxY - minY;
    return true;
}

}  // namespace engine::spine
