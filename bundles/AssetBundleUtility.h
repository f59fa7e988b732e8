#pragma once
// AssetBundleUtility: the path rules of the bundle system. Asset paths ("Assets/...") and package
// paths (relative to "Assets/AssetsPackage/") become bundle names; relative file names become
// locations in the "AssetBundles" subfolder of the packaged or the persistent data folder, where
// a persistent copy (written by the hot update) wins over the packaged one. A relative name that
// would leave that subfolder is refused with a logged error and gives no location (""). Every
// operation carries a hook slot. Main thread only.
#include <optional>
#include <string>

#include "binding/HookSlot.h"
#include "engine/platform/RuntimePlatform.h"

namespace AssetBundles {

#define ASSET_BUNDLE_UTILITY_HOOKS(OP, CTOR) \
    OP(GetPlatformName, 0)                   \
    OP(GetStreamingAssetsDataPath, 0)        \
    OP(GetStreamingAssetsFilePath, 0)        \
    OP(GetPersistentDataPath, 0)             \
    OP(GetPersistentFilePath, 0)             \
    OP(CheckPersistentFileExsits, 0)         \
    OP(GetAssetBundleFileUrl, 0)             \
    OP(AssetBundlePathToAssetBundleName, 0)  \
    OP(PackagePathToAssetsPath, 0)           \
    OP(IsPackagePath, 0)                     \
    OP(AssetsPathToPackagePath, 0)
BINDING_HOOK_TABLE(AssetBundleUtilityHooks, "AssetBundles.AssetBundleUtility", ASSET_BUNDLE_UTILITY_HOOKS);

class AssetBundleUtility {
public:
    static constexpr const char* PackageRoot = "Assets/AssetsPackage/";

    // "iOS" or "Android"; any other platform logs "Error platform!!!" and gives none.
    static std::optional<std::string> GetPlatformName(engine::RuntimePlatform platform);
    // The packaged folder's "AssetBundles", joined with `path` when it is not empty.
    static std::string GetStreamingAssetsDataPath(const std::string& path);
    static std::string GetStreamingAssetsFilePath(const std::string& path);
    // The persistent folder's "AssetBundles", joined with `path` when it is not empty.
    static std::string GetPersistentDataPath(const std::string& path);
    // "file://" + GetPersistentDataPath(path) ("" when the name is refused).
    static std::string GetPersistentFilePath(const std::string& path);
    static bool CheckPersistentFileExsits(const std::string& path);
    // The persistent copy as a file:// URL when it exists, else the packaged path.
    static std::string GetAssetBundleFileUrl(const std::string& path);
    // The bundle name of an asset or package path; none for an empty path.
    static std::optional<std::string> AssetBundlePathToAssetBundleName(const std::string& path);
    static std::string PackagePathToAssetsPath(const std::string& path);
    static bool IsPackagePath(const std::string& path);
    // Without the leading "Assets/AssetsPackage/"; any other path logs "Asset path is not a
    // package path!" and comes back unchanged.
    static std::string AssetsPathToPackagePath(const std::string& path);
};

}  // namespace AssetBundles
