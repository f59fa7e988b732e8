#include "engine/render/TextureLookup.h"

#include <map>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {
struct Textures {
    TextureLookup::Finder finder;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> named;
};
Textures& State() {
    static Textures state;
    return state;
}
}  // namespace

void TextureLookup::SetFinder(Finder finder) { State().finder = std::move(finder); }

void TextureLookup::Add(std::string name, std::shared_ptr<Texture2D> texture) {
    State().named[std::move(name)] = std::move(texture);
}

void TextureLookup::Clear() {
    State().named.clear();
    State().finder = nullptr;
}

std::shared_ptr<Texture2D> TextureLookup::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    Textures& state = State();
    if (auto it = state.named.find(name); it != state.named.end()) return it->second;
    if (state.finder) {
        if (auto texture = state.finder(name)) return texture;
    }
    Debug::LogError("texture not found: " + std::string(name));
    return nullptr;
}

}  // namespace engine
