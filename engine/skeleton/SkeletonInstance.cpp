/*
 * Builds a skeleton and its animation state from one asset, then steps the pair frame by frame.
 * Make is all or nothing; Advance needs the two objects it produced.
 */
#include "engine/skeleton/SkeletonInstance.h"

#include "engine/runtime/Debug.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"

namespace engine {

bool SkeletonInstance::Make(SkeletonDataAsset* asset, const std::string& assetName, const char* owner,
                            const Setup& setup, std::shared_ptr<spine::Skeleton>& skeleton,
                            std::shared_ptr<spine::AnimationState>& state) {
    auto data = asset ? asset->GetSkeletonData() : nullptr;
    auto stateData = asset ? asset->GetAnimationStateData() : nullptr;
    if (!data || !stateData) {
        // An asset neither named nor given counts as unset, so that case fails without a log line.
        if (!assetName.empty() || asset)
            Debug::LogError(std::string(owner) + ": skeleton asset \"" + assetName + "\" is not usable");
        return false;
    }
    skeleton = std::make_shared<spine::Skeleton>(data);
    state = std::make_shared<spine::AnimationState>(stateData);
    if (!setup.skin.empty() && setup.skin != "default") skeleton->SetSkin(setup.skin);
    skeleton->SetFlipX(setup.flipX);
    skeleton->SetFlipY(setup.flipY);
    if (!setup.animation.empty()) state->SetAnimation(0, setup.animation, setup.loop);
    return true;
}

void SkeletonInstance::Advance(spine::Skeleton& skeleton, spine::AnimationState& state, float delta) {
    // Time moves first so that Apply poses the skeleton for the new time. World transforms come
    // last because they derive from the local pose just applied.
    state.Update(delta);
    state.Apply(skeleton);
    skeleton.Update(delta);
    skeleton.UpdateWorldTransform();
}

}  // namespace engine
