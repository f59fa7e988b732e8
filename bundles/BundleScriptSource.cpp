/*
 * Answers from the bundle manager's map and cache; a script takes two calls, MapAssetPath and then
 * GetTextAsset with the name it gave.
 */
#include "bundles/BundleScriptSource.h"

#include <memory>

#include "bundles/AssetBundleManager.h"
#include "engine/assets/TextAsset.h"

namespace AssetBundles {

std::optional<std::string> BundleScriptSource::MapAssetPath(const std::string& packagePath) {
    std::string assetbundleName;
    std::string assetName;
    if (!AssetBundleManager::Instance()->MapAssetPath(packagePath, assetbundleName, assetName)) return std::nullopt;
    return assetName;
}

std::optional<std::string> BundleScriptSource::GetTextAsset(const std::string& assetName) {
    // The cast gives null for a null pointer too, so one test covers both cases.
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(AssetBundleManager::Instance()->GetAssetCache(assetName));
    if (!text) return std::nullopt;
    return text->text();
}

}  // namespace AssetBundles
