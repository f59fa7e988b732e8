/*
 * Builds a dialog from JSON text and works its buttons through the event system. The helpers nest:
 * Element writes one object, Label and ButtonSlot build on it, and BuildNoticeDialog joins the
 * pieces and makes a live object from the template. MakeEventSystem comes first, as it registers
 * the component types and creates the event system that ClickNoticeButton uses.
 */
#include "tests/support/NoticeDialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UiTypes.h"

namespace testsupport {

namespace {

// An element anchored at the lower-left of its parent at (x, y) with size (w, h).
std::string Element(const std::string& name, int x, int y, int w, int h, const std::string& components,
                    const std::string& children = "") {
    // Components and children are pasted in as ready JSON, so several are passed already joined by
    // commas. An empty components text drops its leading comma too, or the array would not be
    // valid.
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + "]}" + (components.empty() ? "" : ", " + components) + R"(], "children": [)" + children +
           "]}";
}

std::string Label(const std::string& name, int x, int y) { return Element(name, x, y, 60, 20, R"({"type": "Text"})"); }

std::string ButtonSlot(const std::string& name, int x) {
    return Element(name, x, 0, 60, 30, "",
                   Element("Button", 0, 0, 60, 30, R"({"type": "Image"}, {"type": "Button"})", Label("Text", 0, 0)));
}

}  // namespace

void MakeEventSystem() {
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::Screen::SetResolution(200, 100, false);
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
}

engine::GameObject* BuildNoticeDialog(bool withThirdSlot, bool withNotice) {
    std::string parts =
        Element("BgParent", 0, 70, 200, 30, "", Element("TitleBg", 0, 0, 200, 30, "", Label("Name", 0, 0)));
    if (withNotice) parts += "," + Label("NoticeInfo", 0, 40);
    // The slots are 60 wide and start at 0, 70 and 140, so they leave gaps of 10 and end at 200,
    // the full width of the root.
    parts += "," + ButtonSlot("ButtonOne", 0) + "," + ButtonSlot("ButtonTwo", 70);
    if (withThirdSlot) parts += "," + ButtonSlot("ButtonThree", 140);
    const std::string json = R"({"name": "UINoticeTip", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "GraphicRaycaster"}], "children": [)" +
                             Element("ContentRoot", 0, 0, 200, 100, "", parts) + "]}";
    auto tmpl = engine::ObjectTemplate::FromJson("dialog", json);
    return tmpl ? engine::Object::Instantiate(*tmpl) : nullptr;
}

void ClickNoticeButton(engine::GameObject* dialog, const std::string& slotPath) {
    engine::Engine::Step(1.0 / 60);
    engine::UILayout::Update();
    // The click point comes from the laid-out rectangle: ButtonTwo covers 70 to 130 by 0 to 30 in
    // the dialog, so its middle is (100, 15).
    auto* graphic = dialog->FindChild(slotPath + "/Button")->GetComponent<engine::Graphic>();
    engine::EventSystem::current()->Click(graphic->screenRect().center());
}

std::string NoticeText(engine::GameObject* dialog, const std::string& path) {
    // A missing dialog, part or Text component each ends in the empty string.
    engine::GameObject* part = dialog ? dialog->FindChild(path) : nullptr;
    auto* text = part ? part->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
}

}  // namespace testsupport
