#pragma once
// BundleNaming: the rule that turns an asset path or a package path into a bundle name. The pack
// tool names its bundles with it and the shell's path rules resolve names with it, so both sides
// always agree. Pure string work: no engine objects, no logging (the caller decides what to log).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class BundleNaming {
public:
    static constexpr std::string_view ASSETS_PREFIX = "Assets/";
    static constexpr std::string_view PACKAGE_ROOT = "Assets/AssetsPackage/";
    static constexpr std::string_view BUNDLE_SUFFIX = ".assetbundle";

    // The bundle name of `path`: a path under "Assets/" is first cut to its package path (kept
    // whole when it lies outside the package root, and then `notPackagePath` is set); spaces are
    // removed, "." becomes "_", ".assetbundle" is appended and the result is lower-cased (ASCII).
    // An empty path has no bundle name.
    static std::optional<std::string> AssetBundleName(std::string_view path, bool* notPackagePath = nullptr);

    static bool IsPackagePath(std::string_view path) { return path.starts_with(PACKAGE_ROOT); }
    static std::string PackagePathToAssetsPath(std::string_view packagePath);
    // The path without the package root, or none when it does not start with it.
    static std::optional<std::string> AssetsPathToPackagePath(std::string_view assetPath);
};

}  // namespace engine
