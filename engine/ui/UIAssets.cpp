/*
 * Keeps one process-wide store of named fonts and sprites, with a source function for each kind as
 * fallback. What a source returns is not stored, so it is asked again at every lookup.
 */
#include "engine/ui/UIAssets.h"

#include <map>

#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {
struct Store {
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    UIAssets::FontSource fontSource;
    UIAssets::SpriteSource spriteSource;
};
Store& S() {
    static Store s;
    return s;
}
}  // namespace

void UIAssets::RegisterFont(std::string name, std::shared_ptr<Font> font) {
    S().fonts[std::move(name)] = std::move(font);
}
void UIAssets::RegisterSprite(std::string name, std::shared_ptr<Sprite> sprite) {
    S().sprites[std::move(name)] = std::move(sprite);
}
void UIAssets::SetFontSource(FontSource source) { S().fontSource = std::move(source); }
void UIAssets::SetSpriteSource(SpriteSource source) { S().spriteSource = std::move(source); }

std::shared_ptr<Font> UIAssets::FindFont(std::string_view name) {
    // A registered name ends the search here, even if its pointer is null.
    if (auto it = S().fonts.find(name); it != S().fonts.end()) return it->second;
    return S().fontSource ? S().fontSource(name) : nullptr;
}

std::shared_ptr<Sprite> UIAssets::FindSprite(std::string_view name) {
    if (auto it = S().sprites.find(name); it != S().sprites.end()) return it->second;
    return S().spriteSource ? S().spriteSource(name) : nullptr;
}

// Searches registered sprites only; with several names, the first in sort order wins.
std::string UIAssets::NameOf(const Sprite* sprite) {
    for (const auto& [name, s] : S().sprites)
        if (s.get() == sprite) return name;
    return {};
}

// Drops the source functions too.
void UIAssets::Clear() { S() = Store{}; }

}  // namespace engine
