#pragma once
// engine::LayerMask: a set of the 32 object layers as bits. Layers have names: the built-in
// "Default" (0), "TransparentFX" (1), "Ignore Raycast" (2), "Water" (4) and "UI" (5), and any a
// game sets. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(int v) : value(v) {}

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name or out of 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(const std::vector<std::string>& names);
    // Names (or with "" unnames) a layer; false out of 0..31.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names.
    static void ResetLayerNames();
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
