/*
 * Resolves a texture name as a sprite's asset name and returns that sprite's texture; an empty
 * name gives null silently, while an unknown or textureless one logs an error.
 */
#include "engine/render/TextureLookup.h"

#include <string>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"

namespace engine {

std::shared_ptr<Texture2D> TextureLookup::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto sprite = UIAssets::FindSprite(name); sprite && sprite->sharedTexture()) return sprite->sharedTexture();
    Debug::LogError("texture not found: " + std::string(name));
    return nullptr;
}

}  // namespace engine
