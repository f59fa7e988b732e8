#pragma once
// engine::AspectRatioFitter: keeps its rectangle at aspectRatio (width / height): the width sets
// the height, the height the width, or the rectangle fits inside (FitInParent) or covers
// (EnvelopeParent) its parent's rectangle, centred with anchors stretched over it.
// Template fields: "aspectMode" ("None", "WidthControlsHeight", "HeightControlsWidth",
// "FitInParent", "EnvelopeParent"), "aspectRatio" (> 0).
#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

class AspectRatioFitter : public Component, public ILayoutSelfController {
    ENGINE_TYPE(AspectRatioFitter, Component)
public:
    enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };

    AspectMode aspectMode() const { return mode_; }
    void SetAspectMode(AspectMode m);
    float aspectRatio() const { return ratio_; }
    // Kept within 0.001 .. 1000.
    void SetAspectRatio(float r);

    // Both passes apply the ratio to the sizes known by then.
    void SetLayoutHorizontal() override { UpdateRect(); }
    void SetLayoutVertical() override { UpdateRect(); }
    void UpdateRect();

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void SetDirty();

    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
};

}  // namespace engine
