#pragma once
// UIBackgroundAdjustor: stretches a background on screens wider than 5:3, once, when the
// component is created, and only when mChangeType is Screen. Fields "mScaleType" and
// "mChangeType" (the enumerations' numbers).
#include "engine/core/Component.h"

class UIBackgroundAdjustor : public engine::Component {
    ENGINE_TYPE(UIBackgroundAdjustor, engine::Component)
public:
    enum class ScaleType { BaseOnScreenAspect = 0, BaseOnWidth = 1, BaseOnHeight = 2 };
    enum class ChangeType { UI = 0, Screen = 1 };

    ScaleType mScaleType = ScaleType::BaseOnWidth;
    ChangeType mChangeType = ChangeType::UI;

    void Awake() override;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;
};
