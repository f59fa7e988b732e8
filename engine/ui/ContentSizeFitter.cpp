/*
 * Writes the minimum or preferred size of an object's content into its own rectangle, one axis at
 * a time. Changing a fit mode, or enabling or disabling the component, only requests a rebuild;
 * the horizontal and vertical layout passes then measure and resize. Index 0 of fit_ is horizontal
 * and 1 vertical, the same axis numbers the layout helpers take.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <array>

#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace engine {

namespace {
constexpr std::array<const char*, 3> FITS{"Unconstrained", "MinSize", "PreferredSize"};
}

void ContentSizeFitter::SetDirty() {
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
    if (fit_[0] == m) return;
    fit_[0] = m;
    SetDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode m) {
    if (fit_[1] == m) return;
    fit_[1] = m;
    SetDirty();
}

// An unconstrained axis is left untouched, so its size can still be set by hand or by another
// component.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || fit_[axis] == FitMode::Unconstrained) return;
    const float size =
        fit_[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
    LayoutRebuilder::SetSizeWithCurrentAnchors(*rt, axis, size);
}

void ContentSizeFitter::OnEnable() {
    // Paired with the false call in OnDisable; keep the two balanced.
    LayoutRebuilder::ControllerEnabled(true);
    SetDirty();
}
void ContentSizeFitter::OnDisable() {
    LayoutRebuilder::ControllerEnabled(false);
    SetDirty();
}

void ContentSizeFitter::Serialize(Value& fields) const {
    fields.Set("horizontalFit", uifields::WriteEnum(fit_[0], FITS));
    fields.Set("verticalFit", uifields::WriteEnum(fit_[1], FITS));
}

void ContentSizeFitter::Deserialize(const Value& fields) {
    // The current mode is passed as the fallback for each field.
    fit_[0] = uifields::ReadEnum(fields.Get("horizontalFit"), FITS, fit_[0]);
    fit_[1] = uifields::ReadEnum(fields.Get("verticalFit"), FITS, fit_[1]);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
