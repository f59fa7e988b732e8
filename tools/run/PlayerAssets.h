#pragma once
// The player's answer to the names interface templates and materials use for sprites and fonts
// ("UI/Textures/SpriteSheet.png"): package paths, looked up in the bundle manager's asset cache.
// Only loaded assets answer; a script loads an image (LoadAssetAsync) before it places a
// template that names it. A name that is not mapped, or maps to another type, answers nothing.
namespace tools {

class PlayerAssets {
public:
    static void Attach();
    static void Detach();
};

}  // namespace tools
