/*
 * Builds bundle names from paths by plain character rules and converts between package paths and
 * full asset paths.
 */
#include "engine/assets/BundleNaming.h"

namespace engine {

std::optional<std::string> BundleNaming::AssetBundleName(std::string_view path, bool* notPackagePath) {
    if (notPackagePath) *notPackagePath = false;
    if (path.empty()) return std::nullopt;
    // A path without this prefix is taken as a package path already, so notPackagePath stays false
    // for it.
    if (path.starts_with(ASSETS_PREFIX)) {
        if (IsPackagePath(path)) {
            path.remove_prefix(PACKAGE_ROOT.size());
        } else if (notPackagePath) {
            *notPackagePath = true;
        }
    }
    std::string name;
    name.reserve(path.size() + BUNDLE_SUFFIX.size());
    for (char c : path) {
        if (c == ' ') continue;
        name.push_back(c == '.' ? '_' : c);
    }
    // Appended after the dots are replaced, so the suffix keeps its own dot:
    // "Assets/AssetsPackage/UI/Main Menu.prefab" gives "ui/mainmenu_prefab.assetbundle".
    name.append(BUNDLE_SUFFIX);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

std::string BundleNaming::PackagePathToAssetsPath(std::string_view packagePath) {
    std::string out(PACKAGE_ROOT);
    out.append(packagePath);
    return out;
}

std::optional<std::string> BundleNaming::AssetsPathToPackagePath(std::string_view assetPath) {
    if (!IsPackagePath(assetPath)) return std::nullopt;
    return std::string(assetPath.substr(PACKAGE_ROOT.size()));
}

}  // namespace engine
