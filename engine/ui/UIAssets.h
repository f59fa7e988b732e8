#pragma once
// engine::UIAssets: how interface templates find the fonts and sprites they name ("font",
// "sprite" fields). Names registered here come first; then the source functions, which the shell
// sets to look names up in its bundles. A template never names a file path: names are only
// looked up, so a template cannot make the engine read an arbitrary file. Registered assets
// stay alive until Clear. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Font;
class Sprite;

class UIAssets {
public:
    using FontSource = std::function<std::shared_ptr<Font>(std::string_view name)>;
    using SpriteSource = std::function<std::shared_ptr<Sprite>(std::string_view name)>;

    static void RegisterFont(std::string name, std::shared_ptr<Font> font);
    static void RegisterSprite(std::string name, std::shared_ptr<Sprite> sprite);
    static void SetFontSource(FontSource source);
    static void SetSpriteSource(SpriteSource source);

    // Null when nothing answers the name.
    static std::shared_ptr<Font> FindFont(std::string_view name);
    static std::shared_ptr<Sprite> FindSprite(std::string_view name);
    // The registered name of a sprite (empty when it has none), for writing templates back.
    static std::string NameOf(const Sprite* sprite);

    static void Clear();
};

}  // namespace engine
