#pragma once

namespace engine {

// Single: the loaded scenes are unloaded first (objects kept across loads survive).
// Additive: the new scene joins the loaded ones.
enum class LoadSceneMode { Single = 0, Additive = 1 };

}  // namespace engine
