#pragma once
// engine::TextureLookup: how fields that name a texture ("mainTexture", "sprite") find it. The
// layer that loads textures (bundles, the player) installs a finder; until then, and for names
// the finder does not know, textures registered here by name (tests, generated images) answer.
// A name nobody knows gives null and a logged error, and the field keeps the name. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Texture2D;

class TextureLookup {
public:
    using Finder = std::function<std::shared_ptr<Texture2D>(std::string_view name)>;

    static void SetFinder(Finder finder);
    static void Add(std::string name, std::shared_ptr<Texture2D> texture);
    static void Clear();
    static std::shared_ptr<Texture2D> Find(std::string_view name);
};

}  // namespace engine
