#pragma once
// engine::spine::Skin: attachments by (slot, name). A skeleton shows its skin's attachment for a
// name, else the default skin's. Skins combine: AddSkin copies another skin's entries over this
// one's (so a character can be dressed from several part skins).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::spine {

class Attachment;

struct SkinKey {
    int slot;
    std::string name;
};
struct SkinKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return a.slot != b.slot ? a.slot < b.slot : std::string_view(a.name) < std::string_view(b.name);
    }
};
struct SkinKeyView {
    int slot;
    std::string_view name;
};

class Skin : public std::enable_shared_from_this<Skin> {
public:
    using Entries = std::map<SkinKey, std::shared_ptr<Attachment>, SkinKeyLess>;

    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    void RemoveAttachment(int slotIndex, std::string_view name);
    void AddSkin(const Skin& other);
    void Clear() { entries_.clear(); }
    // Every entry in (slot, name) order.
    const Entries& entries() const { return entries_; }

private:
    std::string name_;
    Entries entries_;
};

}  // namespace engine::spine
