/*
 * Builds an object from a JSON template at several resolutions and checks the local scale it ends
 * up with. The resolution is set before the object is created and no frame is stepped before the
 * scale is read, so the adjustment has to happen during creation.
 */
#include "ui/UIBackgroundAdjustor.h"

#include <fmt/format.h>

#include "engine/core/Transform.h"
#include "engine/runtime/Screen.h"
#include "tests/ui/UiFixture.h"

namespace {

using engine::Vector3;

class UIBackgroundAdjustorTest : public UiFixture {};

TEST_F(UIBackgroundAdjustorTest, ScalesOnlyScreensWiderThanFiveToThree) {
    // The screen's aspect over the 5:3 limit: 2.2222 / 1.6667. A starting scale of 2 therefore
    // grows to about 2.6667 on the axes that are adjusted.
    const float wide = (2400.0f / 1080.0f) / (5.0f / 3.0f);  // about 1.3333334
    struct Case {
        const char* name;
        int width, height, scaleType, changeType;
        Vector3 scale;
    };
    const Case cases[] = {
        {"2400x1080 by width", 2400, 1080, 1, 1, {2 * wide, 2, 2}},
        {"2400x1080 by height", 2400, 1080, 2, 1, {2, 2 * wide, 2}},
        {"2400x1080 by aspect", 2400, 1080, 0, 1, {2 * wide, 2 * wide, 2 * wide}},
        {"an unknown scale type scales y", 2400, 1080, 7, 1, {2, 2 * wide, 2}},
        {"exactly 5:3 (1920x1152)", 1920, 1152, 0, 1, {2, 2, 2}},
        {"narrower than 5:3", 1280, 960, 1, 1, {2, 2, 2}},
        {"change type UI does nothing", 2400, 1080, 1, 0, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetResolution(c.width, c.height, true);
        // Doubled braces are how fmt writes literal ones; the two single pairs take the scale type
        // and the change type.
        engine::GameObject* go = FromTemplate(fmt::format(R"({{"name": "Background", "components": [
            {{"type": "Transform", "localScale": [2, 2, 2]}},
            {{"type": "UIBackgroundAdjustor", "mScaleType": {}, "mChangeType": {}}}]}})",
                                                          c.scaleType, c.changeType));
        ASSERT_NE(go, nullptr);
        Vector3 got = go->transform()->localScale();
        EXPECT_FLOAT_EQ(got.x, c.scale.x);
        EXPECT_FLOAT_EQ(got.y, c.scale.y);
        EXPECT_FLOAT_EQ(got.z, c.scale.z);
        engine::Object::DestroyImmediate(go);
    }
}

}  // namespace
