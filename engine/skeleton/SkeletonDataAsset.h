#pragma once
// engine::SkeletonDataAsset, engine::SpineAtlasAsset: the skeleton and atlas assets of bundles.
// A skeleton asset is the skeleton's JSON (docs/formats.md, "Skeletons"); its "skeleton" member
// may name the atlas asset ("atlas"), a scale and mix durations ("defaultMix", "mixes"). The JSON
// is checked when the asset is made and read into SkeletonData (bound to the atlas) on first
// use. Assets made from bundles are remembered by name (weakly) so components and animation
// references can name them. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace spine {
class Atlas;
class AnimationStateData;
class SkeletonData;
}  // namespace spine

class SpineAtlasAsset : public Object {
    ENGINE_TYPE(SpineAtlasAsset, Object)
public:
    SpineAtlasAsset() = default;
    SpineAtlasAsset(std::string name, std::shared_ptr<spine::Atlas> atlas)
        : Object(std::move(name)), atlas_(std::move(atlas)) {}
    static std::shared_ptr<SpineAtlasAsset> FromJson(std::string name, std::string_view json, std::string& error);
    // The atlas, its page images looked up on first use.
    const std::shared_ptr<spine::Atlas>& GetAtlas();

    static void Remember(const std::shared_ptr<SpineAtlasAsset>& asset);
    static std::shared_ptr<SpineAtlasAsset> Find(std::string_view name);

private:
    std::shared_ptr<spine::Atlas> atlas_;
    bool resolved_ = false;
};

class SkeletonDataAsset : public Object {
    ENGINE_TYPE(SkeletonDataAsset, Object)
public:
    SkeletonDataAsset() = default;
    // Null with the reason when the JSON is not a skeleton (checked without the atlas).
    static std::shared_ptr<SkeletonDataAsset> FromJson(std::string name, std::string_view json, std::string& error);
    // Data and atlas made in code (tests, generated characters).
    static std::shared_ptr<SkeletonDataAsset> FromData(std::string name, std::shared_ptr<spine::SkeletonData> data,
                                                       std::shared_ptr<spine::Atlas> atlas);

    // Null (logged once) when the data does not read with its atlas.
    std::shared_ptr<spine::SkeletonData> GetSkeletonData();
    // Shared by the animation states of this skeleton: the asset's mix durations.
    std::shared_ptr<spine::AnimationStateData> GetAnimationStateData();
    const std::shared_ptr<spine::Atlas>& atlas() const { return atlas_; }
    const std::string& atlasName() const { return atlasName_; }
    float scale() const { return scale_; }

    static void Remember(const std::shared_ptr<SkeletonDataAsset>& asset);
    static std::shared_ptr<SkeletonDataAsset> Find(std::string_view name);

private:
    std::string json_;
    std::string atlasName_;
    float scale_ = 1;
    float defaultMix_ = 0;
    struct Mix {
        std::string from, to;
        float duration;
    };
    std::vector<Mix> mixes_;
    bool failed_ = false;
    std::shared_ptr<spine::SkeletonData> data_;
    std::shared_ptr<spine::Atlas> atlas_;
    std::shared_ptr<spine::AnimationStateData> stateData_;
};

// The skeleton types for the type registry and the bundle asset types "SkeletonDataAsset",
// "SpineAtlasAsset" and "AnimationReferenceAsset". Calling it again is harmless.
void RegisterSkeletonTypes();

}  // namespace engine
