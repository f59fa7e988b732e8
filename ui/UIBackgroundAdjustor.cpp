/*
 * Enlarges a background by the factor by which the screen's aspect exceeds 5:3. Awake reads the
 * two mode fields and applies the factor a single time, so Deserialize must have filled them
 * before it runs.
 */
#include "ui/UIBackgroundAdjustor.h"

#include "engine/core/Transform.h"
#include "engine/runtime/Screen.h"

void UIBackgroundAdjustor::Awake() {
    if (mChangeType != ChangeType::Screen) return;
    // Single precision on purpose: a 1920 x 1152 screen must compare equal to 5/3 and keep its
    // scale, which double precision would not.
    constexpr float DESIGN_ASPECT = 5.0f / 3.0f;
    const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    if (aspect <= DESIGN_ASPECT) return;
    // Above 1 here, because narrower screens have returned already. On 2400 x 1080 the aspect is
    // 2.222 and f is 1.333, so a scale.x of 1 becomes 1.333.
    const float f = aspect / DESIGN_ASPECT;
    engine::Vector3 scale = transform()->localScale();
    switch (mScaleType) {
        case ScaleType::BaseOnScreenAspect: scale = scale * f; break;
        case ScaleType::BaseOnWidth: scale.x *= f; break;
        default: scale.y *= f; break;
    }
    transform()->SetLocalScale(scale);
}

void UIBackgroundAdjustor::Serialize(engine::Value& fields) const {
    fields.Set("mScaleType", static_cast<int>(mScaleType));
    fields.Set("mChangeType", static_cast<int>(mChangeType));
}

void UIBackgroundAdjustor::Deserialize(const engine::Value& fields) {
    mScaleType = static_cast<ScaleType>(fields.GetInt("mScaleType", static_cast<int>(mScaleType)));
    mChangeType = static_cast<ChangeType>(fields.GetInt("mChangeType", static_cast<int>(mChangeType)));
}
