#pragma once
// The animation types for the type registry ("Animation") and the bundle asset type
// "AnimationClip" (JSON, docs/formats.md). The frame loop calls it; calling it again is harmless.
namespace engine {

void RegisterAnimTypes();

}  // namespace engine
