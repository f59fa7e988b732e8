#pragma once
// AssetBundleConfig: the fixed names of the bundle layout, shared by the path rules, the manifest,
// the asset-path map and the bundle manager.

namespace AssetBundles {

struct AssetBundleConfig {
    // Subfolder of the packaged and the persistent data folder; also the manifest bundle's name.
    static constexpr const char* AssetBundlesFolderName = "AssetBundles";
    static constexpr const char* AssetBundleSuffix = ".assetbundle";
    static constexpr const char* AssetsFolderName = "AssetsPackage";
    static constexpr const char* AssetsPathMapFileName = "AssetsMap.bytes";
    static constexpr const char* CommonMapPattren = ",";
};

}  // namespace AssetBundles
