/*
 * Derives one side of a rectangle from the other, or both from the parent, using a stored
 * width-to-height ratio. Changed settings only mark the layout for rebuild; the sizes are written
 * later, when the layout passes call UpdateRect. Both ways of setting the ratio go through
 * ClampRatio, so UpdateRect can divide by it without meeting zero.
 */
#include "engine/ui/AspectRatioFitter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {
// Indexed by the enum's value, so the order must match AspectMode.
constexpr std::array<const char*, 5> MODES{"None", "WidthControlsHeight", "HeightControlsWidth", "FitInParent",
                                           "EnvelopeParent"};
// NaN and infinities become 1; finite values are clamped, so 0 or a negative ratio gives 0.001.
float ClampRatio(float r) { return std::isfinite(r) ? std::clamp(r, 0.001f, 1000.0f) : 1.0f; }
}  // namespace

void AspectRatioFitter::SetDirty() {
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void AspectRatioFitter::SetAspectMode(AspectMode m) {
    if (mode_ == m) return;
    mode_ = m;
    SetDirty();
}
void AspectRatioFitter::SetAspectRatio(float r) {
    // Clamped before the comparison, so asking for 5000 when the ratio is already 1000 causes no
    // rebuild.
    r = ClampRatio(r);
    if (ratio_ == r) return;
    ratio_ = r;
    SetDirty();
}

void AspectRatioFitter::UpdateRect() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !isActiveAndEnabled()) return;
    const Rect own = UILayout::LocalRect(*rt);
    switch (mode_) {
    case AspectMode::None: return;
    case AspectMode::HeightControlsWidth:
        LayoutRebuilder::SetSizeWithCurrentAnchors(*rt, 0, own.height * ratio_);
        return;
    case AspectMode::WidthControlsHeight:
        LayoutRebuilder::SetSizeWithCurrentAnchors(*rt, 1, own.width / ratio_);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        auto* parent = dynamic_cast<RectTransform*>(rt->parent());
        if (!parent) return;
        const Rect p = UILayout::LocalRect(*parent);
        Vector2 size{p.width, p.height};
        // Picks the side to shrink or grow. For a 200x100 parent and ratio 1, 100 < 200 holds:
        // fitting narrows the width to 100, while enveloping keeps the width and raises the height
        // to 200.
        const bool widthLimits = (p.height * ratio_ < p.width) == (mode_ == AspectMode::FitInParent);
        if (widthLimits)
            size.x = p.height * ratio_;
        else
            size.y = p.width / ratio_;
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetAnchoredPosition({0, 0});
        // With anchors stretched over the parent, the size delta is the difference from the
        // parent's size: (-100, 0) for the fitted example.
        rt->SetSizeDelta({size.x - p.width, size.y - p.height});
        return;
    }
    }
}

void AspectRatioFitter::OnEnable() {
    LayoutRebuilder::ControllerEnabled(true);
    SetDirty();
}
void AspectRatioFitter::OnDisable() {
    LayoutRebuilder::ControllerEnabled(false);
    SetDirty();
}

void AspectRatioFitter::Serialize(Value& fields) const {
    fields.Set("aspectMode", uifields::WriteEnum(mode_, MODES));
    fields.Set("aspectRatio", ratio_);
}

void AspectRatioFitter::Deserialize(const Value& fields) {
    mode_ = uifields::ReadEnum(fields.Get("aspectMode"), MODES, mode_);
    ratio_ = ClampRatio(static_cast<float>(fields.GetFloat("aspectRatio", ratio_)));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
