#pragma once
// engine::ContentSizeFitter: sizes its own rectangle, per axis, to the min or preferred size its
// object's layout elements report (a text's, an image's, a layout group's), keeping the anchors.
// Template fields: "horizontalFit", "verticalFit" ("Unconstrained", "MinSize", "PreferredSize").
#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

class RectTransform;

class ContentSizeFitter : public Component, public ILayoutSelfController {
    ENGINE_TYPE(ContentSizeFitter, Component)
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit() const { return fit_[0]; }
    void SetHorizontalFit(FitMode m);
    FitMode verticalFit() const { return fit_[1]; }
    void SetVerticalFit(FitMode m);

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void HandleSelfFittingAlongAxis(int axis);
    void SetDirty();

    FitMode fit_[2]{FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace engine
