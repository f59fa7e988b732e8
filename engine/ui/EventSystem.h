#pragma once
// engine::EventSystem: turns pointers into pointer events. Each frame (its Update) it reads the
// engine's touches, or the mouse when no finger is down, and anything injected through the calls
// below; for each pointer it hit-tests every active GraphicRaycaster (front first: canvas sorting
// order, then drawing order) and sends, to the first object up the parents that handles each:
//   enter / exit     as the object under the pointer changes (parents in common get neither)
//   down             at the press; the press goes to the down handler, or else the click handler
//   begin-drag, drag after the pointer moved pixelDragThreshold pixels from the press (handlers
//                    may turn the threshold off in their initialize-potential-drag handler)
//   up, click        at the release; the click only when released over the pressed object
//                    and no drag has taken the pointer from it
//   end-drag, drop   at the release after a drag
// Before hit-testing it runs the layout pass, so rectangles are current. Injected events run at
// once (tests, the player, Lua). One event system is current: the last enabled one.
// Template field: "pixelDragThreshold". Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

enum class PointerPhase { Down, Move, Up };

class EventSystem : public Component {
    ENGINE_TYPE(EventSystem, Component)
public:
    static constexpr int MOUSE_POINTER_ID = -1;

    int pixelDragThreshold = 10;

    static EventSystem* current();

    // One pointer event, processed now.
    void InjectPointer(int pointerId, PointerPhase phase, Vector2 position);
    // Down and up at one point.
    void Click(Vector2 position);
    // The wheel at a point: the scroll event to the first handler under it, up the parents.
    void InjectScroll(Vector2 position, Vector2 scrollDelta);

    // The selected object gets the select, deselect, update-selected, move, submit and cancel
    // events; a press elsewhere (on no select handler) clears the selection.
    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);
    // Submit (Enter) and cancel (Escape) to the selected object.
    void Submit();
    void Cancel();

    // Every raycaster's hits under a screen point, front first.
    void RaycastAll(Vector2 position, std::vector<RaycastResult>& results) const;
    // The front object under the point, or null.
    GameObject* ObjectUnder(Vector2 position) const;
    bool IsPointerOverGameObject(int pointerId = MOUSE_POINTER_ID) const;
    // The record of a pointer that is down or known (null when none).
    const PointerEventData* GetPointerData(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    PointerEventData& Data(int pointerId);
    void Process(PointerEventData& data, PointerPhase phase, Vector2 position);
    void Press(PointerEventData& data);
    void Release(PointerEventData& data);
    void DragStep(PointerEventData& data);
    void EnterExit(PointerEventData& data, GameObject* target);
    void ReadTouches();
    void ReadMouse();

    PointerEventData& SelectionData();

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    PointerEventData selectionData_;
    bool mouseDown_ = false;
    Vector2 lastMouse_{};
};

}  // namespace engine
