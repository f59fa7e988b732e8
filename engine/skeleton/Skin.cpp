/*
 * Stores attachments in a map ordered by slot, then name. Lookups pass a SkinKeyView, which the
 * transparent comparator accepts, so they build no std::string.
 */
#include "engine/skeleton/Skin.h"

#include "engine/skeleton/Attachment.h"

namespace engine::spine {

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment) {
    // Null means remove, so GetAttachment returns null just for missing entries.
    if (!attachment) {
        RemoveAttachment(slotIndex, name);
        return;
    }
    entries_[SkinKey{slotIndex, name}] = std::move(attachment);
}

Attachment* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    auto it = entries_.find(SkinKeyView{slotIndex, name});
    return it == entries_.end() ? nullptr : it->second.get();
}

void Skin::RemoveAttachment(int slotIndex, std::string_view name) {
    auto it = entries_.find(SkinKeyView{slotIndex, name});
    if (it != entries_.end()) entries_.erase(it);
}

void Skin::AddSkin(const Skin& other) {
    // Copies the shared_ptr, not the attachment, so both skins share one object.
    for (const auto& [key, attachment] : other.entries_) entries_[key] = attachment;
}

}  // namespace engine::spine
