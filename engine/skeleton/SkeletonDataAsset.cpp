/*
 * Turns bundle JSON into atlas, skeleton and animation reference assets, and links them late, by
 * name, through one weak registry per asset type. A skeleton's text is checked in FromJson and
 * read again with its atlas on first use, so the atlas asset has to be remembered before then.
 * Animation state data and animation references both go through that same cached skeleton data.
 * The registries own nothing: an asset can be found only while something else keeps it alive.
 */
#include "engine/skeleton/SkeletonDataAsset.h"

#include <map>

#include "engine/assets/AssetTypes.h"
#include "engine/core/Value.h"
#include "engine/runtime/Debug.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace engine {

namespace {

// Each T gets its own function-local map. std::less<> lets find() take a string_view without
// building a string.
template <class T>
std::map<std::string, std::weak_ptr<T>, std::less<>>& Registry() {
    static std::map<std::string, std::weak_ptr<T>, std::less<>> registry;
    return registry;
}

// By asset name, or by package path (the asset name without "Assets/AssetsPackage/"), as
// templates name images.
template <class T>
std::shared_ptr<T> FindIn(std::string_view name) {
    auto& r = Registry<T>();
    // The exact name is tried first: "ui/hero" is looked up as it stands, then as
    // "Assets/AssetsPackage/ui/hero". An entry whose asset is gone gives null from lock().
    auto it = r.find(name);
    if (it == r.end()) it = r.find("Assets/AssetsPackage/" + std::string(name));
    return it == r.end() ? nullptr : it->second.lock();
}

}  // namespace

// ---- atlas -----------------------------------------------------------------------------------

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::FromJson(std::string name, std::string_view json,
                                                           std::string& error) {
    auto atlas = spine::Atlas::Parse(json, error);
    if (!atlas) return nullptr;
    return std::make_shared<SpineAtlasAsset>(std::move(name), std::move(atlas));
}

const std::shared_ptr<spine::Atlas>& SpineAtlasAsset::GetAtlas() {
    // The flag is set whatever the lookup finds, so later calls do not repeat it.
    if (atlas_ && !resolved_) {
        resolved_ = true;
        atlas_->ResolveTextures();
    }
    return atlas_;
}

// An asset remembered under a name already in use replaces the earlier one for later lookups.
void SpineAtlasAsset::Remember(const std::shared_ptr<SpineAtlasAsset>& asset) {
    if (asset) Registry<SpineAtlasAsset>()[asset->GetName()] = asset;
}
std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::Find(std::string_view name) { return FindIn<SpineAtlasAsset>(name); }

// ---- skeleton --------------------------------------------------------------------------------

std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::FromJson(std::string name, std::string_view json,
                                                               std::string& error) {
    Value doc;
    if (!Value::ParseJson(json, doc, &error)) {
        error = "not JSON: " + error;
        return nullptr;
    }
    const Value& info = doc.Get("skeleton");
    auto asset = std::make_shared<SkeletonDataAsset>();
    asset->SetName(std::move(name));
    asset->atlasName_ = info.GetString("atlas");
    asset->scale_ = static_cast<float>(info.GetFloat("scale", 1));
    asset->defaultMix_ = static_cast<float>(info.GetFloat("defaultMix", 0));
    // The whole skeleton is read once here (without the atlas) so that bad data is refused
    // when the bundle loads, not when a character first appears.
    auto data = spine::SkeletonJson::Read(json, nullptr, asset->scale_, error);
    if (!data) return nullptr;
    const Value& mixes = info.Get("mixes");
    for (std::size_t i = 0; i < mixes.Size(); ++i) {
        const Value& m = mixes.At(i);
        Mix mix{m.GetString("from"), m.GetString("to"), static_cast<float>(m.GetFloat("duration", 0))};
        // `data` is needed after the check only to look up the mix animations, and is dropped on
        // return. `!(duration >= 0)` also refuses NaN, which `duration < 0` would let through.
        if (!data->FindAnimation(mix.from) || !data->FindAnimation(mix.to) || !(mix.duration >= 0)) {
            error = "skeleton mixes " + std::to_string(i) +
                    ": needs \"from\" and \"to\" animations and a duration of 0 or more";
            return nullptr;
        }
        asset->mixes_.push_back(std::move(mix));
    }
    // `json` is only a view of the caller's text, so a copy is kept for GetSkeletonData to read
    // again.
    asset->json_ = std::string(json);
    return asset;
}

// With data given, GetSkeletonData returns it at once and never reads the empty json_. The mix
// list stays empty and the default mix 0.
std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::FromData(std::string name,
                                                               std::shared_ptr<spine::SkeletonData> data,
                                                               std::shared_ptr<spine::Atlas> atlas) {
    auto asset = std::make_shared<SkeletonDataAsset>();
    asset->SetName(std::move(name));
    asset->data_ = std::move(data);
    asset->atlas_ = std::move(atlas);
    return asset;
}

std::shared_ptr<spine::SkeletonData> SkeletonDataAsset::GetSkeletonData() {
    // Both outcomes are cached: failed_ keeps bad data from being parsed and logged again on each
    // call.
    if (data_ || failed_) return data_;
    // A missing atlas is logged but does not stop the read, which goes on with a null atlas. An
    // asset without an atlas name takes the same path silently.
    if (!atlasName_.empty()) {
        if (auto a = SpineAtlasAsset::Find(atlasName_)) {
            atlas_ = a->GetAtlas();
        } else {
            Debug::LogError("SkeletonDataAsset " + GetName() + ": atlas \"" + atlasName_ + "\" is not loaded");
        }
    }
    std::string error;
    data_ = spine::SkeletonJson::Read(json_, atlas_.get(), scale_, error);
    if (!data_) {
        failed_ = true;
        Debug::LogError("SkeletonDataAsset " + GetName() + ": " + error);
    }
    return data_;
}

// Built once and then shared, so a mix changed on the returned object is seen by every holder.
// When the skeleton data is null nothing is cached here, but a repeated call is cheap because
// GetSkeletonData remembers its failure.
std::shared_ptr<spine::AnimationStateData> SkeletonDataAsset::GetAnimationStateData() {
    if (stateData_) return stateData_;
    auto data = GetSkeletonData();
    if (!data) return nullptr;
    stateData_ = std::make_shared<spine::AnimationStateData>(data);
    stateData_->defaultMix = defaultMix_;
    for (const Mix& m : mixes_) stateData_->SetMix(m.from, m.to, m.duration);
    return stateData_;
}

void SkeletonDataAsset::Remember(const std::shared_ptr<SkeletonDataAsset>& asset) {
    if (asset) Registry<SkeletonDataAsset>()[asset->GetName()] = asset;
}
std::shared_ptr<SkeletonDataAsset> SkeletonDataAsset::Find(std::string_view name) {
    return FindIn<SkeletonDataAsset>(name);
}

// ---- animation references --------------------------------------------------------------------

std::shared_ptr<AnimationReferenceAsset> AnimationReferenceAsset::FromJson(std::string name, std::string_view json,
                                                                           std::string& error) {
    Value doc;
    if (!Value::ParseJson(json, doc, &error)) {
        error = "not JSON: " + error;
        return nullptr;
    }
    auto asset = std::make_shared<AnimationReferenceAsset>();
    asset->SetName(std::move(name));
    asset->skeletonDataAssetName = doc.GetString("skeletonDataAsset");
    asset->animationName = doc.GetString("animationName");
    // Only the presence of both names is checked; whether they lead to an animation shows in
    // GetAnimation, so the skeleton asset may be loaded after this one.
    if (asset->skeletonDataAssetName.empty() || asset->animationName.empty()) {
        error = "an animation reference needs \"skeletonDataAsset\" and \"animationName\"";
        return nullptr;
    }
    return asset;
}

// An asset set directly wins over the name. Each failed step passes null on to the next, so an
// unknown asset, unreadable data and an unknown animation all end in the one error below. The
// result is not cached: each call searches again, and logs again on failure.
std::shared_ptr<spine::Animation> AnimationReferenceAsset::GetAnimation() const {
    std::shared_ptr<SkeletonDataAsset> asset =
        skeletonDataAsset ? skeletonDataAsset : SkeletonDataAsset::Find(skeletonDataAssetName);
    auto data = asset ? asset->GetSkeletonData() : nullptr;
    auto animation = data ? data->FindAnimationShared(animationName) : nullptr;
    if (!animation)
        Debug::LogError("AnimationReferenceAsset " + GetName() + ": no animation \"" + animationName + "\" in \"" +
                        (asset ? asset->GetName() : skeletonDataAssetName) + "\"");
    return animation;
}

void AnimationReferenceAsset::Remember(const std::shared_ptr<AnimationReferenceAsset>& asset) {
    if (asset) Registry<AnimationReferenceAsset>()[asset->GetName()] = asset;
}
std::shared_ptr<AnimationReferenceAsset> AnimationReferenceAsset::Find(std::string_view name) {
    return FindIn<AnimationReferenceAsset>(name);
}

}  // namespace engine
