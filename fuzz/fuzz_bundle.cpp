// A bundle file from arbitrary bytes: loaded from memory, then every asset listed and loaded by
// name and all at once, then unloaded with its objects. A file that does not parse must load as
// none; one that does must answer every name it lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    auto bundle = engine::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size));
    if (!bundle) return 0;
    for (const std::string& name : bundle->GetAllAssetNames()) {
        if (!bundle->Contains(name)) fuzz::Fail("a listed asset is not contained");
        auto first = bundle->LoadAsset(name);
        auto again = bundle->LoadAsset(name);
        if (first != again) fuzz::Fail("loading an asset twice gave two objects");
        bundle->LoadAsset(name, "TextAsset");
    }
    bundle->LoadAllAssets();
    bundle->Unload(true);
    if (!bundle->GetAllAssetNames().empty()) fuzz::Fail("an unloaded bundle lists assets");
    return 0;
}
