/*
 * Builds sprites whose rectangle and borders are cut to fit, and turns the rectangle into texture
 * coordinates. FromTexture goes through Create, so both apply the same limits.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture2D.h"

namespace engine {

Sprite::Sprite() : Object("Sprite") {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float ppu,
                                       Vector4 border) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        const float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
        // The lower bound is x0 or y0, so a negative size becomes 0. In a texture 64 wide, x 50
        // with width 30 ends at 64 and leaves 14.
        const float x1 = std::clamp(rect.x + rect.width, x0, w), y1 = std::clamp(rect.y + rect.height, y0, h);
        s->rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
        s->SetName(texture->GetName());
    }
    s->texture_ = std::move(texture);
    s->pivot_ = pivot;
    // Zero, negative and NaN values fail the test and fall back to 100.
    s->pixelsPerUnit_ = ppu > 0 ? ppu : 100;
    // Borders stay inside the sprite: each side at most the whole width or height.
    auto side = [](float v, float most) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, most); };
    const float w = s->rect_.width, h = s->rect_.height;
    // Left and bottom are served first, and the opposite sides get what remains: in width 10, left
    // 8 and right 5 become 8 and 2.
    s->border_ = Vector4(side(border.x, w), side(border.y, h), side(border.z, w - side(border.x, w)),
                         side(border.w, h - side(border.y, h)));
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, Vector4 border) {
    // Measured before the texture is moved into Create, which leaves this pointer null.
    Rect whole =
        texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())) : Rect{};
    return Create(std::move(texture), whole, {0.5f, 0.5f}, 100, border);
}

Vector4 Sprite::outerUV() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    // In a texture 64 wide, x 16 with width 32 gives u from 0.25 to 0.75.
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

}  // namespace engine
