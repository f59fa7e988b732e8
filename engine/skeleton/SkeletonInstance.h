#pragma once
// engine::SkeletonInstance: what the skeleton's world renderer (SkeletonAnimation) and its canvas
// graphic (SkeletonGraphic) share: a skeleton and its animation state made from a skeleton
// asset with their starting skin, flips and animation, and the step that advances both.
#include <memory>
#include <string>

namespace engine {

class SkeletonDataAsset;

namespace spine {
class AnimationState;
class Skeleton;
}  // namespace spine

class SkeletonInstance {
public:
    struct Setup {
        std::string skin;  // "" or "default": the default skin
        bool flipX = false, flipY = false;
        std::string animation;  // on track 0; "" for none
        bool loop = true;
    };

    // False, with the skeleton and state left alone, when the asset gives no skeleton (logged
    // for `owner` when an asset was named or given).
    static bool Make(SkeletonDataAsset* asset, const std::string& assetName, const char* owner, const Setup& setup,
                     std::shared_ptr<spine::Skeleton>& skeleton, std::shared_ptr<spine::AnimationState>& state);
    // Advances the state by `delta` seconds of the skeleton's time, applies it and poses the bones.
    static void Advance(spine::Skeleton& skeleton, spine::AnimationState& state, float delta);
};

}  // namespace engine
