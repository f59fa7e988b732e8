/*
 * Makes the skeleton components and assets known to the engine. RegisterSkeletonTypes registers
 * the object types and the timeline tracks, then gives AssetTypes one loader for each of the three
 * JSON asset kinds. Each loader parses the bytes, passes the result to its class's Remember and
 * returns it as a plain Object.
 */
#include "engine/assets/AssetTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/BoneFollower.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonFlipTrack.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SkeletonSubmeshGraphic.h"
#include "engine/skeleton/SpineSkeletonFlipClip.h"

namespace engine {

namespace {
// The view borrows the vector's storage and carries its length, so no terminator is needed, but
// the vector must outlive it. In the loaders below, bytes is a parameter and lives until the
// loader returns.
std::string_view Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

void RegisterSkeletonTypes() {
    // Makes repeated calls harmless: the second returns before registering anything twice. The
    // plain flag has no locking, so calls must come from one thread.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<SkeletonAnimation>();
    RegisterType<SkeletonGraphic>();
    RegisterType<SkeletonSubmeshGraphic>();
    RegisterType<BoneFollower>();
    RegisterType<SkeletonDataAsset>();
    RegisterType<SpineAtlasAsset>();
    RegisterType<AnimationReferenceAsset>();
    RegisterType<SpineSkeletonFlipClip>();
    RegisterSkeletonTracks();
    AssetTypes::Register("SkeletonDataAsset",
                         [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
                             auto asset = SkeletonDataAsset::FromJson(std::move(name), Text(bytes), error);
                             SkeletonDataAsset::Remember(asset);
                             return std::static_pointer_cast<Object>(asset);
                         });
    AssetTypes::Register("SpineAtlasAsset", [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
        auto asset = SpineAtlasAsset::FromJson(std::move(name), Text(bytes), error);
        SpineAtlasAsset::Remember(asset);
        return std::static_pointer_cast<Object>(asset);
    });
    AssetTypes::Register("AnimationReferenceAsset",
                         [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
                             auto asset = AnimationReferenceAsset::FromJson(std::move(name), Text(bytes), error);
                             AnimationReferenceAsset::Remember(asset);
                             return std::static_pointer_cast<Object>(asset);
                         });
}

}  // namespace engine
