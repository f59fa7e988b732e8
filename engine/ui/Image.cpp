/*
 * Builds the quads that show a sprite, or a plain coloured box without one, inside a rectangle,
 * and gives the layout sizes that go with it. The property setters store a value and mark the
 * vertices dirty when it differs; the later rebuild enters OnPopulateMesh, which picks one
 * populate method from the type. Those methods are const: they read the fields, work out positions
 * and uvs side by side and append quads to the VertexHelper. The radial fills pass through Box,
 * RadialCut and AddCorners, and the tiled mesh falls back on the sliced one when there is no
 * middle to repeat. spriteName_ is kept next to sprite_ so that a sprite can be saved by name and
 * a failed lookup remembered.
 */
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
// Same order as the values 0 to 3 of Image::Type, and FILL_METHODS follows FillMethod in the same
// way. Keep them in step, since these names are what the template fields hold.
constexpr std::array<const char*, 4> TYPES{"Simple", "Sliced", "Tiled", "Filled"};
constexpr std::array<const char*, 5> FILL_METHODS{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};

// p0 and u0 belong to the lower-left corner, p1 and u1 to the upper-right. The vertices go
// lower-left, upper-left, upper-right, lower-right, the same order as Corners.
void Quad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 u0, Vector2 u1, Color32 c) {
    vh.AddUIVertexQuad({UIVertex{{p0.x, p0.y, 0}, c, {u0.x, u0.y}}, UIVertex{{p0.x, p1.y, 0}, c, {u0.x, u1.y}},
                        UIVertex{{p1.x, p1.y, 0}, c, {u1.x, u1.y}}, UIVertex{{p1.x, p0.y, 0}, c, {u1.x, u0.y}}});
}
// A quad as four corners (lower-left, upper-left, upper-right, lower-right) of positions and uvs.
struct Corners {
    std::array<Vector2, 4> xy;
    std::array<Vector2, 4> uv;
};

// v and uv hold min x, min y, max x, max y, and the four fractions pick a part of both. With v.x =
// 10 and v.z = 30, fx0 = 0.5 and fx1 = 1 give x from 20 to 30. Using the same fractions for the
// uvs keeps the picture in place when only a half or a quarter is drawn.
Corners Box(Vector4 v, Vector4 uv, float fx0, float fy0, float fx1, float fy1) {
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    Corners c;
    const float x0 = lerp(v.x, v.z, fx0), x1 = lerp(v.x, v.z, fx1), y0 = lerp(v.y, v.w, fy0), y1 = lerp(v.y, v.w, fy1);
    const float u0 = lerp(uv.x, uv.z, fx0), u1 = lerp(uv.x, uv.z, fx1), w0 = lerp(uv.y, uv.w, fy0),
                w1 = lerp(uv.y, uv.w, fy1);
    c.xy = {Vector2{x0, y0}, Vector2{x0, y1}, Vector2{x1, y1}, Vector2{x1, y0}};
    c.uv = {Vector2{u0, w0}, Vector2{u0, w1}, Vector2{u1, w1}, Vector2{u1, w0}};
    return c;
}

void AddCorners(VertexHelper& vh, const Corners& c, Color32 color) {
    vh.AddUIVertexQuad({UIVertex{{c.xy[0].x, c.xy[0].y, 0}, color, c.uv[0]},
                        UIVertex{{c.xy[1].x, c.xy[1].y, 0}, color, c.uv[1]},
                        UIVertex{{c.xy[2].x, c.xy[2].y, 0}, color, c.uv[2]},
                        UIVertex{{c.xy[3].x, c.xy[3].y, 0}, color, c.uv[3]}});
}

// Cuts a quad to the part a hand sweeping from `corner` covers at `cos`/`sin` of its angle:
// the corners move along the quad's edges, so the cut stays a quad.
void CutAlong(std::array<Vector2, 4>& xy, float cos, float sin, bool invert, int corner) {
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // i0 is the pivot of the hand and i2 the corner opposite it. For an even corner i1 shares the
    // pivot's vertical edge and i3 its horizontal one; for an odd corner they swap, which is why
    // the two branches mirror each other.
    const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1) {
        // Dividing by the larger of the two carries the hand out to the edge of the box. At 30
        // degrees cos 0.866 and sin 0.5 become 1 and 0.577, so the hand meets the far vertical
        // edge at 57.7% of the height.
        if (sin > cos) {
            cos /= sin;
            sin = 1;
            if (invert) {
                xy[i1].x = lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        } else if (cos > sin) {
            sin /= cos;
            cos = 1;
            if (!invert) {
                xy[i2].y = lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        } else {
            cos = sin = 1;
        }
        if (!invert)
            xy[i3].x = lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = lerp(xy[i0].y, xy[i2].y, sin);
    } else {
        // Without invert the part between the horizontal edge and the hand is kept, with invert
        // the part between the vertical edge and the hand. At 30 degrees from corner 0,
        // uninverted, i1 and i2 both land on the point where the hand leaves the box, so the quad
        // becomes a triangle with one doubled corner.
        if (cos > sin) {
            sin /= cos;
            cos = 1;
            if (!invert) {
                xy[i1].y = lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        } else if (sin > cos) {
            cos /= sin;
            sin = 1;
            if (invert) {
                xy[i2].x = lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        } else {
            cos = sin = 1;
        }
        // This last step works on the axis that the branch above left alone, so the i2 coordinate
        // it reads still has its uncut value.
        if (invert)
            xy[i3].y = lerp(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = lerp(xy[i0].x, xy[i2].x, cos);
    }
}

// A quarter of a radial fill: false when nothing of it shows.
bool RadialCut(Corners& c, float fill, bool invert, int corner) {
    // The caller passes its clockwise flag as invert. From an even corner a clockwise hand starts
    // at the vertical edge, from an odd one at the horizontal edge, hence the flip for odd
    // corners.
    if (fill < 0.001f) return false;
    if ((corner & 1) == 1) invert = !invert;
    // A full fill leaves the box whole. The inverted case needs no such shortcut, because its
    // angle becomes 0 and CutAlong then moves nothing.
    if (!invert && fill > 0.999f) return true;
    float angle = std::clamp(fill, 0.0f, 1.0f);
    // The angle is measured from the horizontal edge, so a sweep from the vertical edge runs
    // backwards: a fill of 0.25 puts the hand at 0.75 of 90 degrees, 67.5, and keeps the part
    // beyond it.
    if (invert) angle = 1 - angle;
    angle *= static_cast<float>(M_PI) / 2;
    const float cos = std::cos(angle), sin = std::sin(angle);
    // Positions and uvs get the same cut, so the sprite is uncovered by the hand and not squeezed
    // into the smaller shape.
    CutAlong(c.xy, cos, sin, invert, corner);
    CutAlong(c.uv, cos, sin, invert, corner);
    return true;
}

// At most this many tiles: beyond it the tiles grow so that the mesh stays bounded.
constexpr float MAX_TILES = 16384;

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    // The name is looked up again so that Serialize writes the new sprite. Without a sprite it
    // becomes empty, which OnPopulateMesh takes as a plain box.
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
    // NaN and the infinities become 0. This has to come before the comparison, since NaN differs
    // from every value and would mark the mesh dirty on each call.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (amount != fillAmount_) fillAmount_ = amount, SetVerticesDirty();
}
void Image::SetFillClockwise(bool v) {
    if (v != fillClockwise_) fillClockwise_ = v, SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
    // Kept as given. PopulateRadial clamps it to 0..3 when it reads it, and the strips take 1 as
    // the far end and any other value as the near end.
    if (origin != fillOrigin_) fillOrigin_ = origin, SetVerticesDirty();
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    const float k = 100.0f / sprite_->pixelsPerUnit();
    // With both anchors at one point the size delta is the whole size and not an addition to the
    // span between them. A sprite 200 pixels wide at 50 pixels per unit gets k = 2 and a width of
    // 400.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({sprite_->rect().width * k, sprite_->rect().height * k});
    SetVerticesDirty();
}

float Image::UnitsPerSpritePixel() const {
    // The negated test also turns away NaN, so the division below has a positive divisor. The
    // result is then 1, one unit per pixel.
    if (!sprite_ || !(sprite_->pixelsPerUnit() > 0)) return 1;
    // 100 stands when there is no canvas or its root has no CanvasScaler. At 50 sprite pixels per
    // unit that makes each pixel 2 units, so a border of 8 pixels is drawn 16 units wide.
    float referencePixelsPerUnit = 100;
    if (Canvas* c = canvas())
        if (auto* scaler = c->rootCanvas()->GetComponent<CanvasScaler>())
            referencePixelsPerUnit = scaler->referencePixelsPerUnit;
    return referencePixelsPerUnit / sprite_->pixelsPerUnit();
}

float Image::minWidth() {
    // Simple and filled images can shrink to nothing. For the others, borders of 10 and 6 pixels
    // at 2 units per pixel give a minimum of 32.
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0;
    return (sprite_->border().x + sprite_->border().z) * UnitsPerSpritePixel();
}
float Image::minHeight() {
    if (!sprite_ || (type_ != Type::Sliced && type_ != Type::Tiled)) return 0;
    return (sprite_->border().y + sprite_->border().w) * UnitsPerSpritePixel();
}
float Image::preferredWidth() {
    if (!sprite_) return 0;
    // Sliced and tiled images stretch or repeat their middle, so they ask for no more than their
    // borders.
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
    // Slicing needs a border to keep, so a sliced sprite without one is drawn as a simple quad. So
    // is a tiled image without a sprite, while Filled also works on a plain box.
    if (sprite_ && type_ == Type::Sliced && sprite_->hasBorder()) {
        PopulateSliced(vh);
    } else if (sprite_ && type_ == Type::Tiled) {
        PopulateTiled(vh);
    } else if (type_ == Type::Filled) {
        PopulateFilled(vh);
    } else {
        PopulateSimple(vh);
    }
}

// The one mesh that obeys preserveAspect_; the filled, sliced and tiled ones use the whole
// rectangle.
void Image::PopulateSimple(VertexHelper& vh) const {
    Rect r = rect();
    if (preserveAspect_ && sprite_ && sprite_->rect().width > 0 && sprite_->rect().height > 0) {
        const float aspect = sprite_->rect().width / sprite_->rect().height;
        // A rectangle wider in shape than the sprite keeps its height and loses width: 200 by 100
        // with a square sprite gives w = 100 and moves x by 50 to centre it. The small floor under
        // the height avoids dividing by zero in a flat rectangle.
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
    // Nothing is added to the mesh for an empty fill, not even quads of zero size.
    if (fillAmount_ <= 0) return;
    if (fillMethod_ == FillMethod::Radial90 || fillMethod_ == FillMethod::Radial180 ||
        fillMethod_ == FillMethod::Radial360) {
        PopulateRadial(vh);
        return;
    }
    Rect r = rect();
    Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4(0, 0, 1, 1);
    const float t = fillAmount_;
    const bool fromEnd = fillOrigin_ == 1;
    if (fillMethod_ == FillMethod::Vertical) {
        // The uv span is cut by the same fraction as the rectangle, so the sprite shows a part of
        // itself at its usual scale. A width of 200 filled to 0.25 from the right gives a strip of
        // 50 starting at 150, with the last quarter of the u range.
        const float h = r.height * t, v = (uv.w - uv.y) * t;
        if (fromEnd) {
            // The offset needs the full height, so r.height is replaced only after this; the
            // horizontal branch keeps the same order for the width.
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

void Image::PopulateRadial(VertexHelper& vh) const {
    const Rect r = rect();
    const Vector4 v{r.x, r.y, r.x + r.width, r.y + r.height};
    const Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4(0, 0, 1, 1);
    const Color32 color = vertexColor();
    const float amount = fillAmount_;
    const bool clockwise = fillClockwise_;
    const int origin = std::clamp(fillOrigin_, 0, 3);
    if (fillMethod_ == FillMethod::Radial90) {
        // One quarter sweep over the whole box, with the origin used directly as the pivot's
        // corner index.
        Corners c = Box(v, uv, 0, 0, 1, 1);
        if (RadialCut(c, amount, clockwise, origin)) AddCorners(vh, c, color);
        return;
    }
    if (fillMethod_ == FillMethod::Radial180) {
        // Two halves, each a quarter sweep around the middle of the origin's edge.
        for (int side = 0; side < 2; ++side) {
            float fx0 = 0, fx1 = 1, fy0 = 0, fy1 = 1;
            if (origin == 0 || origin == 2) {
                fx0 = side == 0 ? 0.0f : 0.5f;
                fx1 = side == 0 ? 0.5f : 1.0f;
            } else {
                fy0 = side == 0 ? 0.5f : 0.0f;
                fy1 = side == 0 ? 1.0f : 0.5f;
            }
            Corners c = Box(v, uv, fx0, fy0, fx1, fy1);
            // The amount is spread over two quarter sweeps and clamped below. At 0.75 clockwise
            // side 0 gets 1.5, so it is full, and side 1 gets 0.5; anticlockwise the two shares
            // change places.
            const float val = clockwise ? amount * 2 - static_cast<float>(side) : amount * 2 - static_cast<float>(1 - side);
            if (RadialCut(c, std::clamp(val, 0.0f, 1.0f), clockwise, (side + origin + 3) % 4)) AddCorners(vh, c, color);
        }
        return;
    }
    // Radial360: four quarters around the centre, swept in turn from the origin.
    for (int corner = 0; corner < 4; ++corner) {
        // Quarters 0 to 3 are lower-left, upper-left, upper-right and lower-right, which is
        // clockwise order.
        const float fx0 = corner < 2 ? 0.0f : 0.5f, fx1 = corner < 2 ? 0.5f : 1.0f;
        const float fy0 = (corner == 0 || corner == 3) ? 0.0f : 0.5f, fy1 = (corner == 0 || corner == 3) ? 0.5f : 1.0f;
        Corners c = Box(v, uv, fx0, fy0, fx1, fy1);
        const int turn = (corner + origin) % 4;
        // turn is the quarter's place in the clockwise sweep. An amount of 0.6 spreads as 2.4:
        // turns 0 and 1 are full, turn 2 gets 0.4, and turn 3 clamps to 0 and adds no quad.
        // Anticlockwise counts the turns from the other end.
        const float val = clockwise ? amount * 4 - static_cast<float>(turn) : amount * 4 - static_cast<float>(3 - turn);
        // The corner opposite to a quarter's own is the centre of the rectangle, so it is the
        // pivot for each of the four.
        if (RadialCut(c, std::clamp(val, 0.0f, 1.0f), clockwise, (corner + 2) % 4)) AddCorners(vh, c, color);
    }
}

void Image::PopulateTiled(VertexHelper& vh) const {
    const Rect r = rect();
    // sprite_ must be set here; OnPopulateMesh checks it before calling.
    const Sprite& s = *sprite_;
    const float k = UnitsPerSpritePixel();
    const Vector4 b = s.border();
    const Vector4 outer = s.outerUV();
    // Border pixels become uvs by dividing by the texture size, not the sprite's: 8 pixels of a
    // 256 wide texture are 0.03125. Without a texture the divisor is 1.
    const float tw = static_cast<float>(s.texture() ? s.texture()->width() : 1);
    const float th = static_cast<float>(s.texture() ? s.texture()->height() : 1);
    // The repeated middle of the sprite (all of it without a border), in local units and uvs.
    const Vector4 inner{outer.x + b.x / tw, outer.y + b.y / th, outer.z - b.z / tw, outer.w - b.w / th};
    float left = b.x * k, bottom = b.y * k, right = b.z * k, top = b.w * k;
    // Borders too wide for the rectangle shrink together, which leaves x0 and x1 meeting and sends
    // the mesh to the fallback below.
    if (left + right > r.width && left + right > 0) {
        const float f = r.width / (left + right);
        left *= f, right *= f;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float f = r.height / (bottom + top);
        bottom *= f, top *= f;
    }
    float tileW = (s.rect().width - b.x - b.z) * k, tileH = (s.rect().height - b.y - b.w) * k;
    const float x0 = r.x + left, x1 = r.x + r.width - right, y0 = r.y + bottom, y1 = r.y + r.height - top;
    // There is no middle to repeat, or no room for it. A bordered sprite is then drawn sliced; one
    // without a border draws nothing.
    if (!(tileW > 0) || !(tileH > 0) || x1 <= x0 || y1 <= y0) {
        if (s.hasBorder()) PopulateSliced(vh);
        return;
    }
    const float tiles = std::ceil((x1 - x0) / tileW) * std::ceil((y1 - y0) / tileH);
    if (tiles > MAX_TILES) {
        // The square root shares the growth between both axes. 256 by 256 tiles are 65536, four
        // times the limit, so each side doubles and 128 by 128 remain.
        const float grow = std::sqrt(tiles / MAX_TILES);
        tileW *= grow, tileH *= grow;
    }
    const Color32 c = vertexColor();
    // Tiles from the lower left of the area; the last ones along each axis are cut, uvs too.
    auto tileRow = [&](float ya, float yb, float va, float vb, float xa, float xb, float ua, float ub, float step,
                       bool tileX) {
        // A vertical border is one tile wide at its own width, so it gets a single quad per row.
        if (!tileX) {
            Quad(vh, {xa, ya}, {xb, yb}, {ua, va}, {ub, vb}, c);
            return;
        }
        // The small tolerance keeps a rounding error from adding a sliver: a quotient of 3.00001
        // still gives three tiles. A width of 250 with a step of 100 also gives three, the last
        // running from 200 to 250 with half of the u range.
        const int n = static_cast<int>(std::ceil((xb - xa) / step - 1e-4f));
        for (int i = 0; i < n; ++i) {
            const float x = xa + static_cast<float>(i) * step;
            const float xe = std::min(x + step, xb);
            const float ue = ua + (ub - ua) * (xe - x) / step;
            Quad(vh, {x, ya}, {xe, yb}, {ua, va}, {ue, vb}, c);
        }
    };
    auto tileColumn = [&](float xa, float xb, float ua, float ub, bool tileX) {
        // Stacks rows over the middle height y0 to y1 and cuts the top one's v range as tileRow
        // cuts u. The caller chooses the x range, so the middle and both side borders share it.
        const int n = static_cast<int>(std::ceil((y1 - y0) / tileH - 1e-4f));
        for (int i = 0; i < n; ++i) {
            const float y = y0 + static_cast<float>(i) * tileH;
            const float ye = std::min(y + tileH, y1);
            const float ve = inner.y + (inner.w - inner.y) * (ye - y) / tileH;
            tileRow(y, ye, inner.y, ve, xa, xb, ua, ub, tileW, tileX);
        }
    };
    // Without a border the middle is the whole sprite, so fillCenter_ is not obeyed there.
    if (fillCenter_ || !s.hasBorder()) tileColumn(x0, x1, inner.x, inner.z, true);
    if (!s.hasBorder()) return;
    // Borders: the edges tile along their length, the corners stay as they are.
    tileColumn(r.x, x0, outer.x, inner.x, false);
    tileColumn(x1, r.x + r.width, inner.z, outer.z, false);
    // The bottom and top borders are one row each: they repeat along x and keep the full v range
    // of their border.
    tileRow(r.y, y0, outer.y, inner.y, x0, x1, inner.x, inner.z, tileW, true);
    tileRow(y1, r.y + r.height, inner.w, outer.w, x0, x1, inner.x, inner.z, tileW, true);
    Quad(vh, {r.x, r.y}, {x0, y0}, {outer.x, outer.y}, {inner.x, inner.y}, c);
    Quad(vh, {r.x, y1}, {x0, r.y + r.height}, {outer.x, inner.w}, {inner.x, outer.w}, c);
    Quad(vh, {x1, y1}, {r.x + r.width, r.y + r.height}, {inner.z, inner.w}, {outer.z, outer.w}, c);
    Quad(vh, {x1, r.y}, {r.x + r.width, y0}, {inner.z, outer.y}, {outer.z, inner.y}, c);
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
        // The uvs below still come from the unshrunk border, so a shrunk border is squeezed and
        // not cropped. Borders of 20 and 20 in a width of 20 give k = 0.5 and cut lines at 0, 10,
        // 10 and 20.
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
    // Four cut lines per axis make a grid of three by three cells, and the same index into us and
    // vs gives the matching uvs.
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float us[4] = {outer.x, outer.x + b.x / tw, outer.z - b.z / tw, outer.z};
    const float vs[4] = {outer.y, outer.y + b.y / th, outer.w - b.w / th, outer.w};
    const Color32 c = vertexColor();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            // Drops cells without area, such as those of a side with no border or a middle closed
            // up by the shrinking above.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            Quad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
    }
}

void Image::Serialize(Value& fields) const {
    Graphic::Serialize(fields);
    // The name is saved, not what the sprite pointer holds, so a sprite that could not be found
    // keeps its name through a save.
    fields.Set("sprite", spriteName_);
    fields.Set("imageType", uifields::WriteEnum(type_, TYPES));
    fields.Set("preserveAspect", preserveAspect_);
    fields.Set("fillCenter", fillCenter_);
    fields.Set("fillMethod", uifields::WriteEnum(fillMethod_, FILL_METHODS));
    fields.Set("fillAmount", fillAmount_);
    fields.Set("fillOrigin", fillOrigin_);
    fields.Set("fillClockwise", fillClockwise_);
}

void Image::Deserialize(const Value& fields) {
    Graphic::Deserialize(fields);
    // A missing field leaves the current sprite, while an empty name removes it. A name that is
    // not found is logged and kept, and OnPopulateMesh then draws nothing.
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
    // Clamped as a 64-bit number first, so that a huge value cannot wrap when it is narrowed to
    // int.
    fillOrigin_ = static_cast<int>(std::clamp<std::int64_t>(fields.GetInt("fillOrigin", fillOrigin_), 0, 3));
    fillClockwise_ = fields.GetBool("fillClockwise", fillClockwise_);
    // The fields above are mostly assigned without their setters, so the rebuild is asked for once
    // here.
    SetVerticesDirty();
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
