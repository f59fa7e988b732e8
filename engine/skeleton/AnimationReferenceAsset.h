#pragma once
// engine::AnimationReferenceAsset: an asset naming one animation of a skeleton asset, so scripts
// and clips refer to an animation as an asset. JSON: {"skeletonDataAsset": name,
// "animationName": name} (docs/formats.md).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace spine {
class Animation;
}

class SkeletonDataAsset;

class AnimationReferenceAsset : public Object {
    ENGINE_TYPE(AnimationReferenceAsset, Object)
public:
    AnimationReferenceAsset() = default;
    static std::shared_ptr<AnimationReferenceAsset> FromJson(std::string name, std::string_view json,
                                                             std::string& error);

    std::string skeletonDataAssetName;
    std::string animationName;
    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;  // wins over the name when set

    // The animation (looked up on every call: the asset may load later); null, logged, when
    // the skeleton or the animation is unknown.
    std::shared_ptr<spine::Animation> GetAnimation() const;

    static void Remember(const std::shared_ptr<AnimationReferenceAsset>& asset);
    static std::shared_ptr<AnimationReferenceAsset> Find(std::string_view name);
};

}  // namespace engine
