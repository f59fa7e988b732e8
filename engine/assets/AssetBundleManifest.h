#pragma once
// AssetBundleManifest: the table of every bundle of a build: names in build order, the XXH3-128
// hash of each bundle file, and each bundle's direct dependencies. It is the one asset of the
// manifest bundle "AssetBundles" (asset name ASSET_NAME); the text layout is in docs/formats.md.
// Main thread only; owned like any asset.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Hash128.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AssetBundleManifest : public Object {
    ENGINE_TYPE(AssetBundleManifest, Object)
public:
    static constexpr const char* ASSET_NAME = "AssetBundleManifest";

    struct BundleInfo {
        std::string name;
        Hash128 hash;
        std::vector<std::string> dependencies;
    };

    // Rejects (none, reason in `error`) duplicate or empty names, unknown dependencies and a
    // bundle depending on itself. Cycles between bundles are tolerated here: the pack tool
    // refuses them, and the dependency walk below never loops.
    static std::optional<std::vector<BundleInfo>> Check(std::vector<BundleInfo> bundles, std::string& error);
    static std::optional<std::vector<BundleInfo>> Parse(std::string_view text, std::string& error);
    static std::string Serialize(const std::vector<BundleInfo>& bundles);

    explicit AssetBundleManifest(std::vector<BundleInfo> bundles, std::string name = ASSET_NAME);

    std::vector<std::string> GetAllAssetBundles() const;
    // Bundles with variants; this build system has none.
    std::vector<std::string> GetAllAssetBundlesWithVariant() const { return {}; }
    // The all-zero hash for a bundle the manifest does not list.
    Hash128 GetAssetBundleHash(std::string_view bundleName) const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
    // Every bundle needed directly or through others, without repeats and without the bundle
    // itself: the direct dependencies first, then theirs, breadth first.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;
    bool Contains(std::string_view bundleName) const;
    // The entry of a bundle, or null when the manifest does not list it.
    const BundleInfo* Find(std::string_view bundleName) const;
    std::size_t size() const { return bundles_.size(); }
    const std::vector<BundleInfo>& bundles() const { return bundles_; }

private:
    // Looked up by string_view without building a string: the update compares manifests of tens of
    // thousands of bundles, several lookups per name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::vector<BundleInfo> bundles_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace engine
