#pragma once
// Interface tests on a 400 x 300 screen: an overlay canvas with a raycaster, an event system to
// inject pointers into, elements placed by screen rectangle, and a stepped 60 fps frame loop.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Rect.h"
#include "engine/core/RectTransform.h"
#include "engine/runtime/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/ui/UiFixture.h"

class TouchFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        engine::Screen::SetResolution(400, 300, true);
        canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvas = canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::GraphicRaycaster>();
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // An element covering `screen` (pixels from the lower-left corner), pivot at its centre,
    // with an image that takes pointers when `raycast`.
    engine::GameObject* Element(const std::string& name, engine::Rect screen, bool raycast = true) {
        auto* go = engine::GameObject::Create(name, canvasObject);
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({screen.width, screen.height});
        rt->SetAnchoredPosition({screen.x + screen.width / 2, screen.y + screen.height / 2});
        if (raycast) go->AddComponent<engine::Image>();
        return go;
    }

    // Where the element's pivot is on the screen.
    engine::Vector2 ScreenPivot(engine::GameObject* go) const {
        engine::Camera* camera = canvas->eventCamera();
        const engine::Vector3 world = go->transform()->position();
        if (!camera) return {world.x, world.y};
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    void Down(engine::Vector2 p) { events->InjectPointer(0, engine::PointerPhase::Down, p); }
    void Move(engine::Vector2 p) { events->InjectPointer(0, engine::PointerPhase::Move, p); }
    void Up(engine::Vector2 p) { events->InjectPointer(0, engine::PointerPhase::Up, p); }
    static void Frames(int n) { StepFrames(n, 1.0 / 60); }

    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::EventSystem* events = nullptr;
};
