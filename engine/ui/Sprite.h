#pragma once
// engine::Sprite: a rectangle of a texture with a pivot and a nine-patch border (left, bottom,
// right, top, in texture pixels). It shares its texture with whoever loaded it.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {

class Texture2D;

class Sprite : public Object {
    ENGINE_TYPE(Sprite, Object)
public:
    Sprite();
    // The rectangle is clamped to the texture; a null texture gives a sprite of nothing.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100, Vector4 border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, Vector4 border = {});

    const Texture2D* texture() const { return texture_.get(); }
    const std::shared_ptr<Texture2D>& sharedTexture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }
    bool hasBorder() const { return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0; }
    // uv of the rectangle's corners: x, y lower-left and z, w upper-right.
    Vector4 outerUV() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_{};
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
    Vector4 border_{};
};

}  // namespace engine
