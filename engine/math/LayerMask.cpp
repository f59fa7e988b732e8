/*
 * Keeps one process-wide table of 32 layer names, built on first use, and turns names into indices
 * or bit masks by searching it. Setting or resetting names changes what later lookups return, but
 * not masks already made.
 */
#include "engine/math/LayerMask.h"

#include <array>

namespace engine {

namespace {

constexpr int kLayers = 32;

std::array<std::string, kLayers> BuiltInNames() {
    std::array<std::string, kLayers> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, kLayers>& Names() {
    static std::array<std::string, kLayers> names = BuiltInNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold "", so without this an empty name would match the first of them.
    if (name.empty()) return -1;
    // When two layers share a name, the lowest index wins.
    for (int i = 0; i < kLayers; ++i)
        if (Names()[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayers) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    // "Water" and "UI" give 16 | 32 = 48; layer 31 makes the result negative.
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayers) return false;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

void LayerMask::ResetLayerNames() { Names() = BuiltInNames(); }

}  // namespace engine
