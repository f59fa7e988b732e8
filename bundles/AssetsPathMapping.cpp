/*
 * Parses the map text into three hash maps and answers lookups from them. The constructor only
 * works out which asset and bundle hold the map; lookups find nothing until Initialize has been
 * given the text. An accepted line enters all three maps after the duplicate test, which keeps
 * them in step with each other.
 */
#include "bundles/AssetsPathMapping.h"

#include <algorithm>

#include "binding/HookCall.h"
#include "bundles/AssetBundleConfig.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/HookReturn.h"
#include "launch/Logger.h"

namespace AssetBundles {

namespace {

// Empty parts are kept: "a,,b" gives "a", "" and "b", and text without the separator comes back as
// one part. The separator must not be empty, because the search would then match at `start`
// forever.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

// Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" and a lone CR stays. Without this
// the last field of each CR LF line would keep its CR and lookups by path would miss.
std::string Unix(const std::string& content) {
    std::string out;
    out.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
        out.push_back(content[i]);
    }
    return out;
}

}  // namespace

AssetsPathMapping::AssetsPathMapping() {
    assetName_ = AssetBundleUtility::PackagePathToAssetsPath(AssetBundleConfig::AssetsPathMapFileName);
    // Derived from assetName_, which therefore has to be set first.
    assetbundleName_ = AssetBundleUtility::AssetBundlePathToAssetBundleName(assetName_).value_or("");
    HOTFIX_CTOR(AssetsPathMappingHooks, this);
}

bool AssetsPathMapping::Initialize(const std::string& content) {
    HOTFIX(AssetsPathMappingHooks, Initialize_0, bool, this, content);
    if (content.empty()) {
        Logger::LogError("ResourceNameMap empty!!");
        return true;
    }
    for (const std::string& line : Split(Unix(content), "\n")) {
        // Text that ends in a newline splits into a last empty part, which is dropped here without
        // an error.
        if (line.empty()) continue;
        const std::vector<std::string> fields = Split(line, AssetBundleConfig::CommonMapPattren);
        if (fields.size() < 2) {
            Logger::LogError("splitArr length < 2 : " + line);
            continue;
        }
        const std::string& bundle = fields[0];
        const std::string& path = fields[1];
        // Tested before any map is touched, so the repeated line leaves no trace. As the maps are
        // not cleared between calls, reading the same text twice also stops here, at its first
        // mapped line.
        if (pathLookup_.contains(path)) {
            Logger::LogError("ResourceNameMap repeated asset path : " + line);
            return false;
        }
        pathLookup_.emplace(path, ResourcesMapItem{bundle, path});
        std::vector<std::string>& assets = assetsLookup_[bundle];
        if (std::find(assets.begin(), assets.end(), path) == assets.end()) assets.push_back(path);
        assetbundleLookup_.emplace(path, bundle);
    }
    return true;
}

bool AssetsPathMapping::MapAssetPath(const std::string& assetPath, std::string& assetbundleName,
                                     std::string& assetName) {
    HOTFIX_MAP_ASSET_PATH(AssetsPathMappingHooks, MapAssetPath_0, this, assetPath, assetbundleName, assetName);
    const auto it = pathLookup_.find(assetPath);
    if (it == pathLookup_.end()) {
        // Emptied so that a caller reusing its strings does not take the previous answer for this
        // one.
        assetbundleName.clear();
        assetName.clear();
        return false;
    }
    assetbundleName = it->second.assetbundleName;
    assetName = it->second.assetName;
    return true;
}

const std::vector<std::string>& AssetsPathMapping::GetAllAssetNames(const std::string& assetbundleName) {
    // The result is a reference, so a hook's list needs an owner that outlives the call:
    // hookedList_, which the next hooked call overwrites.
    HOTFIX_INTO(AssetsPathMappingHooks, GetAllAssetNames_0, std::vector<std::string>, hookedList_, this,
                assetbundleName);
    const auto it = assetsLookup_.find(assetbundleName);
    // Both arms are members, so no temporary is returned. The reference lasts as long as this
    // object, and a later Initialize may add to the list behind it.
    return it == assetsLookup_.end() ? emptyList_ : it->second;
}

std::optional<std::string> AssetsPathMapping::GetAssetBundleName(const std::string& assetName) {
    HOTFIX(AssetsPathMappingHooks, GetAssetBundleName_0, std::optional<std::string>, this, assetName);
    // The key is the package path, the same one that MapAssetPath takes.
    const auto it = assetbundleLookup_.find(assetName);
    if (it == assetbundleLookup_.end()) return std::nullopt;
    return it->second;
}

std::string AssetsPathMapping::get_AssetbundleName() {
    HOTFIX(AssetsPathMappingHooks, get_AssetbundleName_0, std::string, this);
    return assetbundleName_;
}

std::string AssetsPathMapping::get_AssetName() {
    HOTFIX(AssetsPathMappingHooks, get_AssetName_0, std::string, this);
    return assetName_;
}

}  // namespace AssetBundles
