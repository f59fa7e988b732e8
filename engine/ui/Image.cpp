#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAssets.h"

namespace engine {

namespace {
constexpr std::array<const char*, 4> TYPES{"Simple", "Sliced", "Tiled", "Filled"};
constexpr std::array<const char*, 5> FILL_METHODS{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};

void Quad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 u0, Vector2 u1, Color32 c) {
    vh.AddUIVertexQuad({UIVertex{{p0.x, p0.y, 0}, c, {u0.x, u0.y}}, UIVertex{{p0.x, p1.y, 0}, c, {u0.x, u1.y}},
                        UIVertex{{p1.x, p1.y, 0}, c, {u1.x, u1.y}}, UIVertex{{p1.x, p0.y, 0}, c, {u1.x, u0.y}}});
}
}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    spriteName_ = sprite_ ? UIAssets::NameOf(sprite_.get()) : std::string();
    SetVerticesDirty();
}
void Image::SetType(Type t) {
    if (t != type_) type_ = t, SetVerticesDirty();
}
void Image::SetPreserveAspect(bool v) {
    if (v != preserveAspect_) preserveAspect_ = v, SetVerticesDirty();
}
void Image::SetFillCenter(bool v) {
    if (v != fillCenter_) fillCenter_ = v, SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod m) {
    if (m != fillMethod_) fillMethod_ = m, SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (amount != fillAmount_) fillAmount_ = amount, SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
    if (origin != fillOrigin_) fillOrigin_ = origin, SetVerticesDirty();
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    const float k = 100.0f / sprite_->pixelsPerUnit();
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({sprite_->rect().width * k, sprite_->rect().height * k});
    SetVerticesDirty();
}

float Image::UnitsPerSpritePixel() const {
    if (!sprite_ || !(sprite_->pixelsPerUnit() > 0)) return 1;
    float referencePixelsPerUnit = 100;
    if (Canvas* c = canvas())
        if (auto* scaler = c->rootCanvas()->GetComponent<CanvasScaler>())
            referencePixelsPerUnit = scaler->referencePixelsPerUnit;
    return referencePixelsPerUnit / sprite_->pixelsPerUnit();
}

float Image::minWidth() {
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0;
    return (sprite_->border().x + sprite_->border().z) * UnitsPerSpritePixel();
}
float Image::minHeight() {
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0;
    return (sprite_->border().y + sprite_->border().w) * UnitsPerSpritePixel();
}
float Image::preferredWidth() {
    if (!sprite_) return 0;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return minWidth();
    return sprite_->rect().width * UnitsPerSpritePixel();
}
float Image::preferredHeight() {
    if (!sprite_) return 0;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return minHeight();
    return sprite_->rect().height * UnitsPerSpritePixel();
}

const Texture2D* Image::mainTexture() const { return sprite_ ? sprite_->texture() : nullptr; }

void Image::OnPopulateMesh(VertexHelper& vh) {
    // A sprite that was named but could not be found draws nothing rather than a blank box.
    if (!sprite_ && !spriteName_.empty()) return;
    if (sprite_ && type_ == Type::Sliced && sprite_->hasBorder()) {
        PopulateSliced(vh);
    } else if (type_ == Type::Filled) {
        PopulateFilled(vh);
    } else {
        PopulateSimple(vh);
    }
}

void Image::PopulateSimple(VertexHelper& vh) const {
    Rect r = rect();
    if (preserveAspect_ && sprite_ && sprite_->rect().width > 0 && sprite_->rect().height > 0) {
        const float aspect = sprite_->rect().width / sprite_->rect().height;
        if (r.width / std::max(r.height, 1e-6f) > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    const Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4(0, 0, 1, 1);
    Quad(vh, r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, vertexColor());
}

void Image::PopulateFilled(VertexHelper& vh) const {
    if (fillAmount_ <= 0) return;
    Rect r = rect();
    Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4(0, 0, 1, 1);
    const float t = fillAmount_;
    const bool fromEnd = fillOrigin_ == 1;
    if (fillMethod_ == FillMethod::Vertical) {
        const float h = r.height * t, v = (uv.w - uv.y) * t;
        if (fromEnd) {
            r.y += r.height - h;
            uv.y = uv.w - v;
        } else {
            uv.w = uv.y + v;
        }
        r.height = h;
    } else {
        const float w = r.width * t, u = (uv.z - uv.x) * t;
        if (fromEnd) {
            r.x += r.width - w;
            uv.x = uv.z - u;
        } else {
            uv.z = uv.x + u;
        }
        r.width = w;
    }
    Quad(vh, r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, vertexColor());
}

void Image::PopulateSliced(VertexHelper& vh) const {
    const Rect r = rect();
    const Sprite& s = *sprite_;
    const float unitsPerPixel = UnitsPerSpritePixel();
    Vector4 b = s.border();
    float left = b.x * unitsPerPixel, bottom = b.y * unitsPerPixel, right = b.z * unitsPerPixel,
          top = b.w * unitsPerPixel;
    // Borders wider than the rectangle shrink in proportion.
    if (left + right > r.width && left + right > 0) {
        const float k = r.width / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = r.height / (bottom + top);
        bottom *= k, top *= k;
    }
    const Vector4 outer = s.outerUV();
    const float tw = static_cast<float>(s.texture() ? s.texture()->width() : 1);
    const float th = static_cast<float>(s.texture() ? s.texture()->height() : 1);
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float us[4] = {outer.x, outer.x + b.x / tw, outer.z - b.z / tw, outer.z};
    const float vs[4] = {outer.y, outer.y + b.y / th, outer.w - b.w / th, outer.w};
    const Color32 c = vertexColor();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            Quad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
    }
}

void Image::Serialize(Value& fields) const {
    Graphic::Serialize(fields);
    fields.Set("sprite", spriteName_);
    fields.Set("imageType", uifields::WriteEnum(type_, TYPES));
    fields.Set("preserveAspect", preserveAspect_);
    fields.Set("fillCenter", fillCenter_);
    fields.Set("fillMethod", uifields::WriteEnum(fillMethod_, FILL_METHODS));
    fields.Set("fillAmount", fillAmount_);
    fields.Set("fillOrigin", fillOrigin_);
}

void Image::Deserialize(const Value& fields) {
    Graphic::Deserialize(fields);
    if (fields.Has("sprite")) {
        spriteName_ = fields.GetString("sprite");
        sprite_ = spriteName_.empty() ? nullptr : UIAssets::FindSprite(spriteName_);
        if (!spriteName_.empty() && !sprite_) Debug::LogError("Image: sprite " + spriteName_ + " not found");
    }
    type_ = uifields::ReadEnum(fields.Get("imageType"), TYPES, type_);
    preserveAspect_ = fields.GetBool("preserveAspect", preserveAspect_);
    fillCenter_ = fields.GetBool("fillCenter", fillCenter_);
    fillMethod_ = uifields::ReadEnum(fields.Get("fillMethod"), FILL_METHODS, fillMethod_);
    SetFillAmount(static_cast<float>(fields.GetFloat("fillAmount", fillAmount_)));
    fillOrigin_ = static_cast<int>(fields.GetInt("fillOrigin", fillOrigin_));
    SetVerticesDirty();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
