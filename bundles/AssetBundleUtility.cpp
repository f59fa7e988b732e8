/*
 * Turns relative names into bundle locations and asset paths into bundle names by string work; the
 * disk is touched just once, to test for a persistent copy. Both folder getters go through
 * FolderPath, which checks a name before joining it. An accepted name gives at least the folder
 * itself, so an empty string from them means refused. Operations build on each other, so a hook on
 * GetPersistentDataPath also reaches the file URL and the existence test. The class holds no
 * state.
 */
#include "bundles/AssetBundleUtility.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "binding/HookCall.h"
#include "bundles/AssetBundleConfig.h"
#include "bundles/BundlePathRules.h"
#include "engine/assets/BundleNaming.h"
#include "engine/runtime/Application.h"
#include "launch/Logger.h"

namespace AssetBundles {

namespace {

// The platform join: a separator goes between the parts unless the first already ends with one.
// (A rooted second part never gets here: such names are refused first.)
std::string Join(const std::string& a, const std::string& b) {
    // An empty first part adds no separator, so the result stays relative instead of starting at
    // the file system root.
    if (a.empty()) return b;
    if (a.back() == '/' || a.back() == '\\') return a + b;
    return a + "/" + b;
}

bool CheckContained(const std::string& path) {
    if (BundlePathRules::IsContainedName(path)) return true;
    Logger::LogError("Path leaves the AssetBundles folder, refused : " + path);
    return false;
}

// With root "/data", "ui/a" gives "/data/AssetBundles/ui/a", and an empty path gives
// "/data/AssetBundles" with no trailing separator.
std::string FolderPath(const std::string& root, const std::string& path) {
    if (!CheckContained(path)) return {};
    const std::string folder = Join(root, AssetBundleConfig::AssetBundlesFolderName);
    return path.empty() ? folder : Join(folder, path);
}

}  // namespace

std::optional<std::string> AssetBundleUtility::GetPlatformName(engine::RuntimePlatform platform) {
    HOTFIX(AssetBundleUtilityHooks, GetPlatformName_0, std::optional<std::string>, platform);
    switch (platform) {
        case engine::RuntimePlatform::IPhonePlayer: return std::string("iOS");
        case engine::RuntimePlatform::Android: return std::string("Android");
        default: Logger::LogError("Error platform!!!"); return std::nullopt;
    }
}

std::string AssetBundleUtility::GetStreamingAssetsDataPath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, GetStreamingAssetsDataPath_0, std::string, path);
    return FolderPath(engine::Application::streamingAssetsPath(), path);
}

std::string AssetBundleUtility::GetStreamingAssetsFilePath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, GetStreamingAssetsFilePath_0, std::string, path);
    // The packaged folder is a plain folder here, so the web request reads it as a path.
    return GetStreamingAssetsDataPath(path);
}

std::string AssetBundleUtility::GetPersistentDataPath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, GetPersistentDataPath_0, std::string, path);
    return FolderPath(engine::Application::persistentDataPath(), path);
}

std::string AssetBundleUtility::GetPersistentFilePath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, GetPersistentFilePath_0, std::string, path);
    const std::string local = GetPersistentDataPath(path);
    return local.empty() ? std::string() : "file://" + local;
}

bool AssetBundleUtility::CheckPersistentFileExsits(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, CheckPersistentFileExsits_0, bool, path);
    const std::string local = GetPersistentDataPath(path);
    if (local.empty()) return false;
    std::error_code ec;
    // The error_code overload turns a file system failure into false instead of an exception, and
    // a directory is false too. u8path reads the string as UTF-8 whatever the platform's narrow
    // encoding is.
    return std::filesystem::is_regular_file(std::filesystem::u8path(local), ec);
}

std::string AssetBundleUtility::GetAssetBundleFileUrl(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, GetAssetBundleFileUrl_0, std::string, path);
    // Checked up front so that a refused name is logged once; otherwise the existence test and the
    // packaged fallback would each refuse and log it.
    if (!CheckContained(path)) return {};
    if (CheckPersistentFileExsits(path)) return GetPersistentFilePath(path);
    return GetStreamingAssetsFilePath(path);
}

std::optional<std::string> AssetBundleUtility::AssetBundlePathToAssetBundleName(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, AssetBundlePathToAssetBundleName_0, std::optional<std::string>, path);
    if (path.empty()) return std::nullopt;
    // The package-path cut goes through the hookable operation (which logs a path outside the
    // package root); the rest is the rule the pack tool names its bundles with.
    const std::string source = path.starts_with("Assets/") ? AssetsPathToPackagePath(path) : path;
    // By here "Assets/AssetsPackage/UI/A.prefab" has been cut to "UI/A.prefab", so both spellings
    // of one asset give the same bundle name.
    return engine::BundleNaming::AssetBundleName(source);
}

std::string AssetBundleUtility::PackagePathToAssetsPath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, PackagePathToAssetsPath_0, std::string, path);
    // The root goes in front unconditionally, so `path` must still be relative to it.
    return PackageRoot + path;
}

bool AssetBundleUtility::IsPackagePath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, IsPackagePath_0, bool, path);
    return path.starts_with(PackageRoot);
}

std::string AssetBundleUtility::AssetsPathToPackagePath(const std::string& path) {
    HOTFIX(AssetBundleUtilityHooks, AssetsPathToPackagePath_0, std::string, path);
    // The root includes its trailing slash (21 characters in all), so "Assets/AssetsPackage/Lua/a"
    // becomes "Lua/a" without a leading slash, and a sibling folder such as
    // "Assets/AssetsPackageOld/" does not match.
    if (path.starts_with(PackageRoot)) return path.substr(std::string_view(PackageRoot).size());
    Logger::LogError("Asset path is not a package path!");
    return path;
}

}  // namespace AssetBundles
