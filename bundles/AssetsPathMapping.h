#pragma once
// AssetsPathMapping: the asset-path map read from "AssetsMap.bytes" (shipped in its own bundle,
// assetsmap_bytes.assetbundle): package path -> bundle name, and bundle name -> its package paths
// in file order. One "bundle,packagePath" line per asset; CR LF accepted, empty lines skipped,
// fields after the second ignored, nothing trimmed. Reading only adds to the maps. Every
// operation carries a hook slot. Main thread only.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "bundles/ResourcesMapItem.h"

namespace AssetBundles {

#define ASSETS_PATH_MAPPING_HOOKS(OP, CTOR) \
    CTOR()                                  \
    OP(Initialize, 0)                       \
    OP(MapAssetPath, 0)                     \
    OP(GetAllAssetNames, 0)                 \
    OP(GetAssetBundleName, 0)               \
    OP(get_AssetbundleName, 0)              \
    OP(get_AssetName, 0)
BINDING_HOOK_TABLE(AssetsPathMappingHooks, "AssetBundles.AssetsPathMapping", ASSETS_PATH_MAPPING_HOOKS);

class AssetsPathMapping : public binding::Hookable {
public:
    AssetsPathMapping();

    // Reads the map file's text. Returns false when reading stopped early at a package path that
    // an earlier line already mapped (the lines before it stay mapped); empty content logs
    // "ResourceNameMap empty!!" and changes nothing.
    bool Initialize(const std::string& content);
    // True with both outputs set from the entry of `assetPath`; false with both emptied.
    // A hook replaces it with a function returning {bundleName, assetName} or nil.
    bool MapAssetPath(const std::string& assetPath, std::string& assetbundleName, std::string& assetName);
    // The package paths of a bundle in file order; one shared empty list for an unknown bundle.
    const std::vector<std::string>& GetAllAssetNames(const std::string& assetbundleName);
    std::optional<std::string> GetAssetBundleName(const std::string& assetName);

    std::string get_AssetbundleName();
    std::string get_AssetName();

private:
    std::unordered_map<std::string, ResourcesMapItem> pathLookup_;
    std::unordered_map<std::string, std::vector<std::string>> assetsLookup_;
    std::unordered_map<std::string, std::string> assetbundleLookup_;
    const std::vector<std::string> emptyList_;
    std::string assetbundleName_;
    std::string assetName_;
    std::vector<std::string> hookedList_;
};

}  // namespace AssetBundles
