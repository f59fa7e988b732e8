/*
 * Turns the screen's size or dpi into one scale factor and writes it to the canvas on the same
 * object. Handle collects the pixel size and dpi, ComputeScaleFactor picks the formula by mode and
 * bounds the result, and nothing is kept between calls.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/runtime/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FieldIO.h"

namespace engine {

namespace {
// Names stand in the order of the enum's values, so an entry's index equals its value; the same
// holds for the match modes.
constexpr std::array<const char*, 3> SCALE_MODES{"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"};
constexpr std::array<const char*, 3> MATCH_MODES{"MatchWidthOrHeight", "Expand", "Shrink"};
constexpr float MIN_SCALE = 1e-4f;
}  // namespace

float CanvasScaler::ComputeScaleFactor(Vector2 screen, float dpi) const {
    float s = 1;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of 0 or less counts as unknown. With the defaults, 192 dpi gives 192 / 96 = 2
            // and an unknown dpi gives 1.
            const float d = dpi > 0 ? dpi : fallbackScreenDPI;
            s = defaultSpriteDPI > 0 ? d / defaultSpriteDPI : 1;
            break;
        }
        case ScaleMode::ScaleWithScreenSize: {
            // Written as a negation so that NaN is rejected as well as 0 and negatives; s then
            // stays 1.
            if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) break;
            const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
            switch (screenMatchMode) {
                // A 1600x900 screen with reference 800x600 has ratios 2 and 1.5: Expand gives 1.5,
                // Shrink gives 2.
                case ScreenMatchMode::Expand: s = std::min(rw, rh); break;
                case ScreenMatchMode::Shrink: s = std::max(rw, rh); break;
                case ScreenMatchMode::MatchWidthOrHeight: {
                    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    const float lw = std::log2(rw), lh = std::log2(rh);
                    // In log space, ratios 2 and 0.5 at t = 0.5 cancel out to 1, where a plain
                    // average would give 1.25.
                    s = std::exp2(lw + (lh - lw) * t);
                    break;
                }
            }
            break;
        }
    }
    // NaN and infinity become 1; a finite result that is 0 or negative is raised to MIN_SCALE.
    return std::isfinite(s) ? std::max(s, MIN_SCALE) : 1.0f;
}

void CanvasScaler::Handle() {
    auto* canvas = GetComponent<Canvas>();
    // A nested canvas reports its root's factor, so only a root is given one.
    if (!canvas || !canvas->isRootCanvas()) return;
    const Rect px = canvas->pixelRect();
    canvas->SetScaleFactor(ComputeScaleFactor({px.width, px.height}, Screen::dpi()));
}

void CanvasScaler::Serialize(Value& fields) const {
    fields.Set("uiScaleMode", uifields::WriteEnum(uiScaleMode, SCALE_MODES));
    fields.Set("scaleFactor", scaleFactor);
    fields.Set("referenceResolution", Value(referenceResolution));
    fields.Set("screenMatchMode", uifields::WriteEnum(screenMatchMode, MATCH_MODES));
    fields.Set("matchWidthOrHeight", matchWidthOrHeight);
    fields.Set("referencePixelsPerUnit", referencePixelsPerUnit);
    fields.Set("defaultSpriteDPI", defaultSpriteDPI);
    fields.Set("fallbackScreenDPI", fallbackScreenDPI);
}

void CanvasScaler::Deserialize(const Value& fields) {
    // Here and below the current value is the fallback, so a template need only name the fields it
    // changes.
    uiScaleMode = uifields::ReadEnum(fields.Get("uiScaleMode"), SCALE_MODES, uiScaleMode);
    scaleFactor = static_cast<float>(fields.GetFloat("scaleFactor", scaleFactor));
    referenceResolution = fields.Get("referenceResolution").AsVector2(referenceResolution);
    screenMatchMode = uifields::ReadEnum(fields.Get("screenMatchMode"), MATCH_MODES, screenMatchMode);
    matchWidthOrHeight = static_cast<float>(fields.GetFloat("matchWidthOrHeight", matchWidthOrHeight));
    referencePixelsPerUnit = static_cast<float>(fields.GetFloat("referencePixelsPerUnit", referencePixelsPerUnit));
    defaultSpriteDPI = static_cast<float>(fields.GetFloat("defaultSpriteDPI", defaultSpriteDPI));
    fallbackScreenDPI = static_cast<float>(fields.GetFloat("fallbackScreenDPI", fallbackScreenDPI));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
