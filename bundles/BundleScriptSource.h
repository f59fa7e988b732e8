#pragma once
// BundleScriptSource: how the Lua host reads scripts out of the bundle manager: a package path
// ("Lua/Util/Main.lua.bytes") maps to its asset name through the asset-path map, and the script's
// text is the cached TextAsset of that name. Nothing here loads a bundle: the Lua bundle must be
// resident and loaded first, which caches every script it holds. XLuaManager reads its scripts
// through these unless XLuaManager::SetScriptSource gave it another source. Main thread only.
#include <optional>
#include <string>

namespace AssetBundles {

class BundleScriptSource {
public:
    // The mapped asset name, or none when the path is not in the map.
    static std::optional<std::string> MapAssetPath(const std::string& packagePath);
    // The text of the cached asset when it is a text asset; none otherwise (not cached yet, the
    // bundle lacked it, or another kind of asset).
    static std::optional<std::string> GetTextAsset(const std::string& assetName);
};

}  // namespace AssetBundles
