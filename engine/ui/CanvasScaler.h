#pragma once
// engine::CanvasScaler: sets its root canvas's scaleFactor before each layout pass.
//   ConstantPixelSize     scaleFactor as given
//   ScaleWithScreenSize   from referenceResolution: MatchWidthOrHeight blends the width and
//                         height ratios in log space by matchWidthOrHeight (0 width, 1 height);
//                         Expand takes the smaller ratio, Shrink the larger
//   ConstantPhysicalSize  screen dpi / defaultSpriteDPI
// Template fields: "uiScaleMode", "scaleFactor", "referenceResolution", "screenMatchMode",
// "matchWidthOrHeight", "referencePixelsPerUnit", "defaultSpriteDPI", "fallbackScreenDPI".
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class CanvasScaler : public Component {
    ENGINE_TYPE(CanvasScaler, Component)
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;
    float defaultSpriteDPI = 96;
    float fallbackScreenDPI = 96;

    // The scale factor for a screen of this many pixels (never 0 or negative: at least 1e-4).
    float ComputeScaleFactor(Vector2 screenSize, float screenDpi) const;
    // Applies ComputeScaleFactor for the current screen to the canvas on this object.
    void Handle();

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;
};

}  // namespace engine
