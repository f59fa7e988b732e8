#pragma once
// engine::SpineSkeletonFlipBehaviour and engine::SpineSkeletonFlipClip: a clip of the skeleton
// flip track and its data, the flips the skeleton shows while the clip weighs most. The clip's
// `template` is created with the clip; the clip declares no blending or looping capabilities.
// In a timeline's JSON a flip clip reads {"start", "duration", "template": {"flipX", "flipY"}}.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// What a timeline clip may do besides playing once at full weight.
enum class ClipCaps {
    None = 0,
    Looping = 1,
    Extrapolation = 2,
    ClipIn = 4,
    SpeedMultiplier = 8,
    Blending = 16,
    All = 31
};

class SpineSkeletonFlipBehaviour {
public:
    bool flipX = false;
    bool flipY = false;
};

class SpineSkeletonFlipClip : public Object {
    ENGINE_TYPE(SpineSkeletonFlipClip, Object)
public:
    SpineSkeletonFlipClip() : template_(std::make_shared<SpineSkeletonFlipBehaviour>()) {}
    ClipCaps clipCaps() const { return ClipCaps::None; }
    // `template` (a C++ keyword, hence the underscore here; scripts read "template").
    std::shared_ptr<SpineSkeletonFlipBehaviour> template_;
};

}  // namespace engine
