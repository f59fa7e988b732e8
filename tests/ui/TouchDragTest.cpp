#include "ui/TouchDrag.h"

#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "tests/ui/TouchFixture.h"

namespace {

class TouchDragTest : public TouchFixture {
protected:
    static std::string Name(engine::GameObject* go) { return go ? go->GetName() : "none"; }

    // The interface camera of the launch scene, one world unit per pixel, and the canvas seen
    // through it.
    void UseInterfaceCamera() {
        auto* root = engine::GameObject::Create("UIRoot");
        auto* cameraObject = engine::GameObject::Create("UICamera", root);
        cameraObject->transform()->SetLocalPosition({0, 0, -10});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 150;
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
    }

    // Drags from `from` through `via` to `to`, a frame between each step.
    void Drag(engine::Vector2 from, engine::Vector2 via, engine::Vector2 to) {
        Down(from);
        Frames(1);
        Move(via);
        Frames(1);
        Move(to);
        Frames(1);
        Up(to);
        Frames(1);
    }

    // Lua's usual begin step: the dragged item lets pointers through to what lies below it.
    static void LetPointersThrough(engine::GameObject* go) {
        go->GetComponent<engine::Image>()->SetRaycastTarget(false);
    }

    void DropOnSlot() {
        engine::GameObject* item = Element("Item", {100, 100, 40, 40});
        Element("Slot", {300, 200, 60, 60});
        auto* drag = item->AddComponent<TouchDrag>();
        std::vector<std::string> dragEvents;
        drag->onBeginDragInLua = [&](engine::GameObject* go) {
            dragEvents.push_back("begin " + Name(go));
            LetPointersThrough(go);
        };
        drag->onDragingInLua = [&](engine::GameObject* go) { dragEvents.push_back("drag " + Name(go)); };
        drag->onDragEndInLua = [&](engine::GameObject* go, engine::GameObject* target) {
            dragEvents.push_back("end " + Name(go) + " on " + Name(target));
        };
        Frames(1);
        Drag({105, 105}, {150, 150}, {320, 230});  // grabbed near a corner, dropped on the slot
        // The move that starts the drag also drags; so does the next.
        EXPECT_EQ(dragEvents, (std::vector<std::string>{"begin Item", "drag Item", "drag Item", "end Item on Slot"}));
        const engine::Vector2 pivot = ScreenPivot(item);
        EXPECT_NEAR(pivot.x, 320, 1e-3f);
        EXPECT_NEAR(pivot.y, 230, 1e-3f);
    }
};

TEST_F(TouchDragTest, ThePivotFollowsThePointerOnAnOverlayCanvas) { DropOnSlot(); }

TEST_F(TouchDragTest, ThePivotFollowsThePointerThroughTheInterfaceCamera) {
    UseInterfaceCamera();
    DropOnSlot();
}

TEST_F(TouchDragTest, WithoutDelegatesItStillMovesAndEndsOverEmptySpace) {
    engine::GameObject* item = Element("Item", {100, 100, 40, 40});
    auto* drag = item->AddComponent<TouchDrag>();
    Frames(1);
    Drag({110, 130}, {200, 100}, {250, 60});
    EXPECT_EQ(ScreenPivot(item), engine::Vector2(250, 60));

    engine::GameObject* target = item;  // the end delegate must overwrite it
    drag->onBeginDragInLua = LetPointersThrough;
    drag->onDragEndInLua = [&](engine::GameObject*, engine::GameObject* t) { target = t; };
    Drag({250, 60}, {300, 50}, {390, 10});
    EXPECT_EQ(target, nullptr);
}

TEST_F(TouchDragTest, APlaneBehindTheCameraLeavesTheElementWhereItIs) {
    UseInterfaceCamera();
    engine::GameObject* item = Element("Item", {100, 100, 40, 40});
    auto* drag = item->AddComponent<TouchDrag>();
    Frames(1);
    const engine::Vector3 before = item->transform()->position();
    drag->curCamera->transform()->SetLocalPosition({0, 0, before.z + 50});
    engine::PointerEventData data;
    data.position = {300, 200};
    drag->OnDrag(data);
    EXPECT_EQ(item->transform()->position(), before);
}

}  // namespace
