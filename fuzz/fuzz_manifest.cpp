// The manifest asset's text from arbitrary bytes. A manifest that parses must give every bundle's
// hash and dependency walk without repeats or the bundle itself, and must read back the same
// from its own serialised form.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/AssetBundleManifest.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    using Manifest = engine::AssetBundleManifest;
    std::string error;
    auto bundles = Manifest::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!bundles) {
        if (error.empty()) fuzz::Fail("a refused manifest has no reason");
        return 0;
    }
    const std::string text = Manifest::Serialize(*bundles);
    auto again = Manifest::Parse(text, error);
    if (!again || again->size() != bundles->size()) fuzz::Fail("a serialised manifest does not parse back");
    Manifest manifest(std::move(*bundles));
    for (std::size_t i = 0; i < manifest.size(); ++i) {
        const auto& info = manifest.bundles()[i];
        const auto& back = (*again)[i];
        if (back.name != info.name || back.hash != info.hash || back.dependencies != info.dependencies) {
            fuzz::Fail("a serialised manifest reads back different");
        }
        if (manifest.GetAssetBundleHash(info.name) != info.hash) fuzz::Fail("hash lookup differs");
        std::set<std::string> seen;
        for (const std::string& dependency : manifest.GetAllDependencies(info.name)) {
            if (dependency == info.name) fuzz::Fail("a bundle depends on itself");
            if (!seen.insert(dependency).second) fuzz::Fail("a dependency is listed twice");
            if (!manifest.Contains(dependency)) fuzz::Fail("a dependency is not in the manifest");
        }
    }
    return 0;
}
