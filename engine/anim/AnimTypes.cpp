/*
 * Makes the animation component and clip types known to the type registry and teaches the bundle
 * loader to turn "AnimationClip" bytes into clip objects.
 */
#include "engine/anim/AnimTypes.h"

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClipFormat.h"
#include "engine/assets/AssetTypes.h"

namespace engine {

void RegisterAnimTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations run, so a repeated or nested call returns at once.
    done = true;
    RegisterType<Animation>();
    RegisterType<AnimationClip>();
    AssetTypes::Register("AnimationClip", [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto clip = AnimationClipFormat::Parse(name, text, error);
        AnimationClip::Remember(clip);
        return std::static_pointer_cast<Object>(clip);
    });
}

}  // namespace engine
