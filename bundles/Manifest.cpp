/*
 * Wraps the engine's manifest object in queries that answer emptily until one has been loaded. The
 * object from LoadFromAssetbundle and the raw bytes from SaveBytes are held separately: queries
 * and CompareTo read the object, SaveToDiskCahce writes the bytes. For the stored file to match
 * the queries, both must come from the same download. CompareTo is called on the manifest in use
 * with the newer one as its argument.
 */
#include "bundles/Manifest.h"

#include "binding/HookCall.h"
#include "bundles/AssetBundleConfig.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/Hash128Value.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "launch/Logger.h"
#include "util/GameUtility.h"

namespace AssetBundles {

Manifest::Manifest() : assetbundleName_(AssetBundleConfig::AssetBundlesFolderName) {
    if (assetbundleName_.empty()) Logger::LogError("You should set ManifestBundleName first!");
    HOTFIX_CTOR(ManifestHooks, this);
}

void Manifest::LoadFromAssetbundle(const std::shared_ptr<engine::AssetBundle>& assetbundle) {
    HOTFIX(ManifestHooks, LoadFromAssetbundle_0, void, this, assetbundle);
    if (!assetbundle) {
        Logger::LogError("Manifest LoadFromAssetbundle assetbundle null!");
        return;
    }
    auto loaded = assetbundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::ASSET_NAME);
    if (!loaded) {
        Logger::LogError("Manifest LoadFromAssetbundle no manifest in bundle : " + assetbundle->bundleName());
        return;
    }
    // Replaced only once the new object is in hand, so after either failure above the earlier
    // manifest goes on answering.
    manifest_ = std::move(loaded);
}

void Manifest::SaveBytes(const Bytes& bytes) {
    HOTFIX(ManifestHooks, SaveBytes_0, void, this, bytes);
    // A copy, so the caller's buffer need not live until the bytes are written.
    manifestBytes_ = bytes;
}

void Manifest::SaveToDiskCahce() {
    HOTFIX(ManifestHooks, SaveToDiskCahce_0, void, this);
    if (manifestBytes_.empty()) return;
    const std::string path = AssetBundleUtility::GetPersistentDataPath(assetbundleName_);
    // Empty means the path rules refused the name, so there is nowhere to write.
    if (path.empty()) return;
    GameUtility::SafeWriteAllBytes(path, manifestBytes_);
}

std::vector<std::string> Manifest::GetAllAssetBundleNames() {
    HOTFIX(ManifestHooks, GetAllAssetBundleNames_0, std::vector<std::string>, this);
    return manifest_ ? manifest_->GetAllAssetBundles() : std::vector<std::string>{};
}

std::vector<std::string> Manifest::GetAllAssetBundlesWithVariant() {
    HOTFIX(ManifestHooks, GetAllAssetBundlesWithVariant_0, std::vector<std::string>, this);
    return manifest_ ? manifest_->GetAllAssetBundlesWithVariant() : std::vector<std::string>{};
}

std::vector<std::string> Manifest::GetAllDependencies(const std::string& assetbundleName) {
    HOTFIX(ManifestHooks, GetAllDependencies_0, std::vector<std::string>, this, assetbundleName);
    return manifest_ ? manifest_->GetAllDependencies(assetbundleName) : std::vector<std::string>{};
}

std::vector<std::string> Manifest::GetDirectDependencies(const std::string& assetbundleName) {
    HOTFIX(ManifestHooks, GetDirectDependencies_0, std::vector<std::string>, this, assetbundleName);
    return manifest_ ? manifest_->GetDirectDependencies(assetbundleName) : std::vector<std::string>{};
}

engine::Hash128 Manifest::GetAssetBundleHash(const std::string& name) {
    HOTFIX(ManifestHooks, GetAssetBundleHash_0, engine::Hash128, this, name);
    return manifest_ ? manifest_->GetAssetBundleHash(name) : engine::Hash128{};
}

// With a:1, b:2 here and a:1, b:3, c:4 in the other, the result is b and c. A bundle that only
// this manifest lists is not reported.
std::vector<std::string> Manifest::CompareTo(const std::shared_ptr<Manifest>& otherManifest) {
    HOTFIX(ManifestHooks, CompareTo_0, std::vector<std::string>, this, otherManifest);
    std::vector<std::string> changed;
    // An empty result can therefore also mean that there was nothing to compare with.
    if (!otherManifest || !otherManifest->manifest_) return changed;
    // Without hooks on the name list or the hash, the entries are compared directly: a server
    // manifest may list tens of thousands of bundles, and two builds of one project list them in
    // the same order, so the entry at the same place is tried before a lookup.
    if (!ManifestHooks::slots[ManifestHooks::GetAllAssetBundleNames_0].IsFilled() &&
        !ManifestHooks::slots[ManifestHooks::GetAssetBundleHash_0].IsFilled()) {
        const auto& theirs = otherManifest->manifest_->bundles();
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            const auto& entry = theirs[i];
            const engine::AssetBundleManifest::BundleInfo* mine = nullptr;
            if (manifest_) {
                const auto& ours = manifest_->bundles();
                // The bounds test must come before the index, as the lists may differ in length.
                // With ours a, c and theirs a, b, c, place 0 matches directly, while b and c go
                // through Find.
                mine = i < ours.size() && ours[i].name == entry.name ? &ours[i] : manifest_->Find(entry.name);
            }
            // Without a manifest here `mine` stays null, so every entry of the other is listed.
            if (!mine || mine->hash != entry.hash) changed.push_back(entry.name);
        }
        return changed;
    }
    // Goes through the hookable operations so that a hooked name list or hash takes effect. It
    // applies the same rule as the direct loop above, so a change to one belongs in both.
    for (const std::string& name : otherManifest->GetAllAssetBundleNames()) {
        // Presence is tested on its own because GetAssetBundleHash returns a value even without a
        // manifest, so the hash alone cannot show that a bundle is absent.
        if (!manifest_ || !manifest_->Contains(name) ||
            GetAssetBundleHash(name) != otherManifest->GetAssetBundleHash(name)) {
            changed.push_back(name);
        }
    }
    return changed;
}

int Manifest::get_Length() {
    HOTFIX(ManifestHooks, get_Length_0, int, this);
    // Counted on the engine object, so a hook on GetAllAssetBundleNames does not change it.
    return manifest_ ? static_cast<int>(manifest_->size()) : 0;
}

std::shared_ptr<engine::AssetBundleManifest> Manifest::get_assetbundleManifest() {
    HOTFIX(ManifestHooks, get_assetbundleManifest_0, std::shared_ptr<engine::AssetBundleManifest>, this);
    // Null until a load succeeds. Ownership is shared, so a holder keeps its object even after a
    // later load replaces it here.
    return manifest_;
}

std::string Manifest::get_AssetbundleName() {
    HOTFIX(ManifestHooks, get_AssetbundleName_0, std::string, this);
    return assetbundleName_;
}

}  // namespace AssetBundles
