// Every interface component's template fields: read from JSON, written back the same, and
// unknown fields reported.
#include <string>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/ObjectTree.h"
#include "tests/engine_ui/UiFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// The fields are a bare member list without braces, since the test both splices it into a
// component and wraps it in braces to parse it alone.
struct FieldsCase {
    const char* type;
    const char* fields;  // JSON members with values other than the defaults
};

// WithParamInterface adds the parameter to the UiTest fixture; TestWithParam would bring in a
// second ::testing::Test base.
class TemplateFieldsTest : public uitest::UiTest, public ::testing::WithParamInterface<FieldsCase> {};

// Returns the first component of the type as a reference into object, so object must outlive the
// result.
const engine::Value& ComponentFields(const engine::Value& object, const std::string& type) {
    const engine::Value& list = object.Get("components");
    for (std::size_t i = 0; i < list.Size(); ++i)
        if (list.At(i).GetString("type") == type) return list.At(i);
    // Static, so the reference stays valid when no component matches; the comparisons then fail
    // instead of reading a dead value.
    static const engine::Value none;
    return none;
}

TEST_P(TemplateFieldsTest, FieldsRoundTrip) {
    const FieldsCase& c = GetParam();
    testsupport::LogCapture log;
    // Other stands beside Item and carries an Image and a ToggleGroup, so that the path ../Other
    // in the cases finds a graphic, a rectangle or a group.
    const std::string json = R"({"name": "Root", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
        "children": [{"name": "Other", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ToggleGroup"}]},
                     {"name": "Item", "components": [{"type": "RectTransform"}, {"type": ")" +
                             std::string(c.type) + R"(", )" + c.fields + "}]}]}";
    engine::GameObject* root = Build(json);
    ASSERT_TRUE(root);
    // The message is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

    engine::Value given;
    ASSERT_TRUE(engine::Value::ParseJson("{" + std::string(c.fields) + "}", given));
    // Kept in a named variable because fields points into it until the end of the test.
    const engine::Value written = engine::ObjectTree::Write(*At(root, "Item"));
    const engine::Value& fields = ComponentFields(written, c.type);
    // Only the members given in the case are compared, as other fields may be written too.
    // Comparing their JSON text covers nested values such as the button's colors as a whole.
    for (std::size_t i = 0; i < given.Size(); ++i) {
        const std::string& key = given.KeyAt(i);
        EXPECT_EQ(fields.Get(key).ToJson(), given.At(i).ToJson()) << key;
    }
    // A copy made from what was written writes the same again.
    auto copy = engine::ObjectTemplate::FromObject(*root);
    engine::GameObject* again = engine::Object::Instantiate(*copy);
    // This time the whole component is compared, including fields the case did not list. The
    // temporary that Write returns lives until the end of the statement, long enough for ToJson.
    EXPECT_EQ(ComponentFields(engine::ObjectTree::Write(*At(again, "Item")), c.type).ToJson(), fields.ToJson());
}

// The type becomes the test name, and gtest needs unique names, so a type can have one case only.
// A value equal to the default would prove little, as it would be written back even if reading
// ignored it. Values must also survive the component's own limits: the slider's 4 is whole and
// lies between 1 and 10. The canvas names /Cam, which the template does not contain, so a path
// without a target must be kept as well.
INSTANTIATE_TEST_SUITE_P(
    Components, TemplateFieldsTest,
    ::testing::Values(
        FieldsCase{"Canvas", R"("renderMode": "ScreenSpaceCamera", "sortingOrder": 3, "overrideSorting": true,
                              "planeDistance": 50.0, "pixelPerfect": true, "worldCamera": "/Cam")"},
        FieldsCase{"CanvasScaler", R"("uiScaleMode": "ScaleWithScreenSize", "scaleFactor": 2.0,
                                   "referenceResolution": [1280.0, 720.0], "screenMatchMode": "Expand",
                                   "matchWidthOrHeight": 0.5, "referencePixelsPerUnit": 50.0,
                                   "defaultSpriteDPI": 72.0, "fallbackScreenDPI": 120.0)"},
        FieldsCase{"CanvasGroup",
                   R"("alpha": 0.5, "interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true)"},
        FieldsCase{"GraphicRaycaster", R"("ignoreReversedGraphics": false, "blockingObjects": 1)"},
        FieldsCase{"RectMask2D", R"("enabled": false)"},
        FieldsCase{"Text", R"("text": "Héllo\nworld", "font": "", "fontSize": 22, "alignment": "LowerRight",
                           "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow", "lineSpacing": 1.5,
                           "supportRichText": false, "color": [1.0, 0.0, 0.0, 0.5], "raycastTarget": false, "maskable": false)"},
        FieldsCase{"Image", R"("sprite": "", "imageType": "Sliced", "preserveAspect": true, "fillCenter": false,
                            "fillMethod": "Vertical", "fillAmount": 0.25, "fillOrigin": 1)"},
        FieldsCase{"Button", R"("interactable": false, "transition": "None", "targetGraphic": "../Other",
                             "colors": {"normalColor": [0.5, 0.5, 0.5, 1.0], "highlightedColor": [1.0, 1.0, 0.0, 1.0],
                                        "pressedColor": [0.0, 1.0, 0.0, 1.0], "selectedColor": [0.0, 0.0, 1.0, 1.0],
                                        "disabledColor": [0.25, 0.25, 0.25, 0.5], "colorMultiplier": 2.0,
                                        "fadeDuration": 0.0})"},
        FieldsCase{"Slider", R"("minValue": 1.0, "maxValue": 10.0, "wholeNumbers": true, "value": 4.0,
                             "direction": "TopToBottom", "fillRect": "../Other", "handleRect": "../Other")"},
        FieldsCase{"Toggle",
                   R"("isOn": false, "toggleTransition": "None", "graphic": "../Other", "group": "../Other")"},
        FieldsCase{"ToggleGroup", R"("allowSwitchOff": true)"},
        FieldsCase{"EventSystem", R"("pixelDragThreshold": 4)"}),
    [](const auto& p) { return std::string(p.param.type); });

using UnknownFieldsTest = uitest::UiTest;

// The misspelled names are deliberate. The exact count of 2 shows that the valid fontSize next to
// them is not reported, and that one bad field does not keep the object from being built.
TEST_F(UnknownFieldsTest, AreLoggedAndTheRestApplies) {
    testsupport::LogCapture log;
    engine::GameObject* go = Build(R"({"name": "T", "components": [{"type": "RectTransform"},
        {"type": "Text", "txet": "typo", "fontSize": 30}, {"type": "Button", "onClik": 1}]})");
    ASSERT_TRUE(go);
    EXPECT_TRUE(log.Contains("Text: unknown field \"txet\" ignored"));
    EXPECT_TRUE(log.Contains("Button: unknown field \"onClik\" ignored"));
    EXPECT_EQ(log.Count("unknown field"), 2u);
}

}  // namespace
