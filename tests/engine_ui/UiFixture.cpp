/*
 * Puts the engine's global state back to a known start around each interface test and gives the
 * tests short ways to build and drive a scene. SetUp resets first and registers the component
 * types before Build can instantiate JSON that names them. CanvasJson and ElementJson only
 * assemble text, which nests through their children arguments and is parsed when Build receives
 * it.
 */
#include "tests/engine_ui/UiFixture.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UiTypes.h"

namespace uitest {

void UiTest::SetUp() {
    engine::Engine::Reset();
    engine::UILayout::Reset();
    engine::UIAssets::Clear();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::Screen::SetResolution(200, 100, false);
    engine::UIRenderer::Attach();
}

void UiTest::TearDown() {
    engine::Engine::Reset();
    engine::UIAssets::Clear();
}

engine::GameObject* UiTest::Build(std::string_view json) {
    auto tmpl = engine::ObjectTemplate::FromJson("test", json);
    EXPECT_TRUE(tmpl) << json;
    // EXPECT_TRUE records the failure but does not leave the function, so null is returned before
    // the dereference. At accepts that null root and fails in turn.
    if (!tmpl) return nullptr;
    return engine::Object::Instantiate(*tmpl);
}

void UiTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Step(1.0 / 60);
}

engine::GameObject* UiTest::At(engine::GameObject* root, std::string_view path) {
    engine::GameObject* go = root ? root->FindChild(path) : nullptr;
    EXPECT_TRUE(go) << "no object at " << path;
    return go;
}

std::string CanvasJson(std::string_view children, std::string_view extra) {
    std::string json = R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "GraphicRaycaster"})";
    if (!extra.empty()) json += ", " + std::string(extra);
    json += R"(], "children": [)" + std::string(children) + "]}";
    return json;
}

std::string ElementJson(std::string_view name, float x, float y, float w, float h, std::string_view components,
                        std::string_view children) {
    // std::to_string writes plain decimals, such as 200.000000, which are valid JSON numbers.
    auto n = [](float v) { return std::to_string(v); };
    std::string json = R"({"name": ")" + std::string(name) + R"(", "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
                       n(x) + ", " + n(y) + R"(], "sizeDelta": [)" + n(w) + ", " + n(h) + "]}";
    if (!components.empty()) json += ", " + std::string(components);
    json += R"(], "children": [)" + std::string(children) + "]}";
    return json;
}

}  // namespace uitest
