// Skeleton JSON and atlases from arbitrary text: the readers refuse or accept without a fault,
// and what they accept poses and draws: every animation is set, mixed, advanced and applied,
// and the skeleton's triangles are built, none of which may read out of range.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonMesh.h"
#include "engine/skeleton/Skin.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto atlas = engine::spine::Atlas::Parse(text, error);
    if (!atlas && error.empty()) fuzz::Fail("an atlas refused without a reason");
    auto skeletonData = engine::spine::SkeletonJson::Read(text, nullptr, 1, error);
    if (!skeletonData) {
        if (error.empty()) fuzz::Fail("a skeleton refused without a reason");
        return 0;
    }
    engine::spine::Skeleton skeleton(skeletonData);
    for (const auto& skin : skeletonData->skins) skeleton.SetSkin(skin);
    auto stateData = std::make_shared<engine::spine::AnimationStateData>(skeletonData);
    stateData->defaultMix = 0.1f;
    engine::spine::AnimationState state(stateData);
    engine::spine::SkeletonMesh mesh;
    int track = 0;
    for (const auto& animation : skeletonData->animations) {
        state.SetAnimation(track % 2, animation, true);
        for (int frame = 0; frame < 3; ++frame) {
            state.Update(0.05f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            mesh.Build(skeleton, nullptr);
        }
        ++track;
    }
    state.SetEmptyAnimations(0.1f);
    state.Update(1);
    state.Apply(skeleton);
    return 0;
}
