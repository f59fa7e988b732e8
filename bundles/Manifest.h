#pragma once
// Manifest: the shell's view of the engine's bundle manifest (taken out of the manifest bundle
// "AssetBundles"): bundle names, content hashes and dependencies, the comparison that tells the
// hot update what to download, and the raw bytes of a downloaded manifest bundle so that it can be
// stored in the persistent folder once an update completes. Without a manifest object every list
// is empty, Length is 0 and every hash is all-zero. Every operation carries a hook slot.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding/HookSlot.h"
#include "binding/Hookable.h"
#include "engine/assets/Hash128.h"

namespace engine {
class AssetBundle;
class AssetBundleManifest;
}  // namespace engine

namespace AssetBundles {

#define MANIFEST_HOOKS(OP, CTOR)         \
    CTOR()                               \
    OP(LoadFromAssetbundle, 0)           \
    OP(SaveBytes, 0)                     \
    OP(SaveToDiskCahce, 0)               \
    OP(GetAllAssetBundleNames, 0)        \
    OP(GetAllAssetBundlesWithVariant, 0) \
    OP(GetAllDependencies, 0)            \
    OP(GetDirectDependencies, 0)         \
    OP(GetAssetBundleHash, 0)            \
    OP(CompareTo, 0)                     \
    OP(get_Length, 0)                    \
    OP(get_assetbundleManifest, 0)       \
    OP(get_AssetbundleName, 0)
BINDING_HOOK_TABLE(ManifestHooks, "AssetBundles.Manifest", MANIFEST_HOOKS);

class Manifest : public binding::Hookable {
public:
    using Bytes = std::vector<std::uint8_t>;

    Manifest();

    // Takes the manifest object out of a loaded manifest bundle; without a bundle it logs
    // "Manifest LoadFromAssetbundle assetbundle null!" and keeps what it had.
    void LoadFromAssetbundle(const std::shared_ptr<engine::AssetBundle>& assetbundle);
    void SaveBytes(const Bytes& bytes);
    // Writes the kept bytes whole to the persistent "AssetBundles/AssetBundles"; nothing without bytes.
    void SaveToDiskCahce();

    std::vector<std::string> GetAllAssetBundleNames();
    std::vector<std::string> GetAllAssetBundlesWithVariant();
    std::vector<std::string> GetAllDependencies(const std::string& assetbundleName);
    std::vector<std::string> GetDirectDependencies(const std::string& assetbundleName);
    engine::Hash128 GetAssetBundleHash(const std::string& name);
    // The names of `otherManifest` (in its order) that this one lacks or hashes differently.
    std::vector<std::string> CompareTo(const std::shared_ptr<Manifest>& otherManifest);

    int get_Length();
    std::shared_ptr<engine::AssetBundleManifest> get_assetbundleManifest();
    std::string get_AssetbundleName();

private:
    std::shared_ptr<engine::AssetBundleManifest> manifest_;
    Bytes manifestBytes_;
    std::string assetbundleName_;
};

}  // namespace AssetBundles
