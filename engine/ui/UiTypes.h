#pragma once
// Registers the interface components by name (templates and scene documents name them) and the
// bundle asset types the interface reads: "Texture2D" and "Sprite" from PNG bytes, "Font" from
// font file bytes. Call once at start-up, beside RegisterRenderTypes.
namespace engine {

void RegisterUiTypes();

}  // namespace engine
