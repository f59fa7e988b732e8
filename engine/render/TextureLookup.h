#pragma once
// engine::TextureLookup: how renderer and material fields that name a texture ("mainTexture",
// "sprite") find it: through the interface's asset names (UIAssets), so a name means the same
// picture in an image and in a world renderer, and the one source the shell installs for
// bundle assets serves both. A name nobody knows gives null and a logged error. Main thread.
#include <memory>
#include <string_view>

namespace engine {

class Texture2D;

class TextureLookup {
public:
    static std::shared_ptr<Texture2D> Find(std::string_view name);
};

}  // namespace engine
