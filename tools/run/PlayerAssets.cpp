/*
 * Feeds the interface's sprite and font lookups from bundle assets already in the cache. Attach
 * installs two lookup functions, both resting on one cache query, and Detach clears them. Nothing
 * here starts a load, so a name asked for too early yields null.
 */
#include "tools/run/PlayerAssets.h"

#include <memory>
#include <string>

#include "bundles/AssetBundleManager.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"

namespace tools {

namespace {

std::shared_ptr<engine::Object> Cached(std::string_view name) {
    using AssetBundles::AssetBundleManager;
    // Asking first keeps a mere lookup from touching a manager that does not exist yet.
    if (!AssetBundleManager::HasInstance()) return nullptr;
    AssetBundleManager* manager = AssetBundleManager::Instance();
    std::string bundle, asset;
    if (!manager->MapAssetPath(std::string(name), bundle, asset)) return nullptr;
    return manager->GetAssetCache(asset);
}

std::shared_ptr<engine::Sprite> SpriteNamed(std::string_view name) {
    const auto asset = Cached(name);
    if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) return sprite;
    // A plain texture is wrapped in a new sprite on each lookup; a null asset fails both casts and
    // ends as null.
    if (auto texture = std::dynamic_pointer_cast<engine::Texture2D>(asset)) return engine::Sprite::FromTexture(texture);
    return nullptr;
}

}  // namespace

void PlayerAssets::Attach() {
    engine::UIAssets::SetSpriteSource(SpriteNamed);
    engine::UIAssets::SetFontSource(
        [](std::string_view name) { return std::dynamic_pointer_cast<engine::Font>(Cached(name)); });
}

void PlayerAssets::Detach() {
    engine::UIAssets::SetSpriteSource(nullptr);
    engine::UIAssets::SetFontSource(nullptr);
}

}  // namespace tools
