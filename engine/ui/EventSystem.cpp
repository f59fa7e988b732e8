/*
 * Turns touch, mouse and injected input into handler calls on scene objects. Each pointer has a
 * record in pointers_ that carries its hover, press and drag state from one event to the next;
 * Process refreshes its position and raycast, then runs the hover, press, drag and release steps
 * in an order that depends on the phase. Selection is tracked apart from the pointers, with an
 * event record of its own. When several systems are enabled, only the most recently enabled one
 * reads input in Update.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/FieldIO.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {
// Enabled systems in the order they were enabled; the last is the current one.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; });
}
}  // namespace

// Drops references to destroyed systems first. Disabling the current system hands the role back to
// the one enabled before it.
EventSystem* EventSystem::current() {
    auto& s = Systems();
    std::erase_if(s, [](const Ref<EventSystem>& r) { return r.IsNull(); });
    return s.empty() ? nullptr : s.back().Get();
}

void EventSystem::OnEnable() { Systems().emplace_back(this); }

void EventSystem::OnDisable() {
    std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return r.IsNull() || r.Get() == this; });
}

void EventSystem::RaycastAll(Vector2 position, std::vector<RaycastResult>& results) const {
    results.clear();
    std::vector<GraphicRaycaster*> casters;
    for (GraphicRaycaster* r : Object::FindObjectsOfType<GraphicRaycaster>())
        if (r->isActiveAndEnabled() && r->canvas() && r->canvas()->isActiveAndEnabled()) casters.push_back(r);
    // Later canvases paint over earlier ones of the same order: their hits come first.
    for (auto it = casters.rbegin(); it != casters.rend(); ++it) (*it)->Raycast(position, results);
    // The sort must be stable to keep the reversed order among equals. With canvases A and B at
    // order 0 and C at order 1, found in that order, the hits come out as C, B, A.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return false;
    });
}

GameObject* EventSystem::ObjectUnder(Vector2 position) const {
    std::vector<RaycastResult> hits;
    RaycastAll(position, hits);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

// Answers from the hover state left by the last processed event, without a new raycast. An unknown
// pointer id gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = GetPointerData(pointerId);
    return d && !d->pointerEnter.IsNull();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the record on first use. The unique_ptr keeps its address fixed when other pointers are
// added, so the reference holds until the record is erased.
PointerEventData& EventSystem::Data(int pointerId) {
    auto& slot = pointers_[pointerId];
    if (!slot) {
        slot = std::make_unique<PointerEventData>();
        slot->pointerId = pointerId;
    }
    return *slot;
}

void EventSystem::InjectPointer(int pointerId, PointerPhase phase, Vector2 position) {
    // Layout must be current before the raycast, or the hits would be tested against old
    // rectangles.
    UILayout::Update();
    Process(Data(pointerId), phase, position);
}

void EventSystem::Click(Vector2 position) {
    InjectPointer(MOUSE_POINTER_ID, PointerPhase::Down, position);
    InjectPointer(MOUSE_POINTER_ID, PointerPhase::Up, position);
}

void EventSystem::Process(PointerEventData& data, PointerPhase phase, Vector2 position) {
    // Kept alive: a handler may destroy this component (and the record with it).
    auto keep = shared_from_this();
    data.delta = position - data.position;
    // A press starts a new movement, so the jump from the pointer's last known position does not
    // count as motion.
    if (phase == PointerPhase::Down) data.delta = {};
    data.position = position;
    std::vector<RaycastResult> hits;
    RaycastAll(position, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    switch (phase) {
        case PointerPhase::Down:
            // Enter comes before down, which matters for a finger: it has no earlier move to hover
            // with.
            EnterExit(data, over);
            Press(data);
            break;
        case PointerPhase::Move:
            EnterExit(data, over);
            DragStep(data);
            break;
        case PointerPhase::Up:
            // The last stretch of movement is applied before the release, so a drag can still
            // begin or advance on the lifting event. Hover changes come last, after up, click and
            // drop.
            DragStep(data);
            Release(data);
            // A finger that lifts leaves everything; the mouse stays over what it is over.
            EnterExit(data, data.pointerId == MOUSE_POINTER_ID ? over : nullptr);
            break;
    }
}

void EventSystem::Press(PointerEventData& data) {
    GameObject* over = data.currentObject();
    data.eligibleForClick = true;
    data.dragging = false;
    // Set before any handler of this press runs, so a handler can clear it to make the drag start
    // without the threshold.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Pressing something that cannot be selected ends the selection (an input field's edit).
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.Get()) SetSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data, &ExecuteEvents::PointerDown);
    // An object that handles clicks but not pointer down still becomes the pressed object, so it
    // can be clicked.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    const double now = Time::unscaledTime();
    if (pressed && pressed == data.pointerPress.Get() && now - data.clickTime < 0.3) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = Ref<GameObject>(pressed);
    data.rawPointerPress = Ref<GameObject>(over);
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    data.pointerDrag = Ref<GameObject>(drag);
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, data, &ExecuteEvents::InitializePotentialDrag);
}

void EventSystem::DragStep(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!drag) return;
    if (!data.dragging) {
        // Measured from the press position, so slow movement adds up over frames. Squares are
        // compared: with a threshold of 10, an offset of (6, 7) gives 85 < 100 and waits, while
        // (6, 8) gives 100 and starts the drag.
        const Vector2 d = data.position - data.pressPosition;
        const float t = static_cast<float>(pixelDragThreshold);
        if (data.useDragThreshold && d.x * d.x + d.y * d.y < t * t) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &ExecuteEvents::BeginDrag);
        data.dragging = true;
    }
    // A drag that took over from another pressed object ends that press without a click.
    if (GameObject* pressed = data.pointerPress.Get(); pressed && pressed != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &ExecuteEvents::PointerUp);
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    // The drag target is read again from the record, since the handlers above may have destroyed
    // it.
    if (data.IsPointerMoving())
        ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), data, &ExecuteEvents::Drag);
}

void EventSystem::Release(PointerEventData& data) {
    GameObject* over = data.currentObject();
    GameObject* pressed = data.pointerPress.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &ExecuteEvents::PointerUp);
    // A click needs the handler found under the pointer now to be the object that was pressed.
    // Releasing over a child of the button still counts, as the search goes up the parents;
    // releasing elsewhere does not. A click takes precedence over a drop.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (pressed && pressed == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &ExecuteEvents::PointerClick);
    } else if (data.dragging && data.pointerDrag.Get()) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, data, &ExecuteEvents::Drop);
    }
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    // End drag follows the drop and is sent only for a drag that began; a press that stayed within
    // the threshold ends silently.
    if (data.dragging && data.pointerDrag.Get())
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), data, &ExecuteEvents::EndDrag);
    data.dragging = false;
    data.pointerDrag.Reset();
}

void EventSystem::EnterExit(PointerEventData& data, GameObject* target) {
    // A null target with objects still in hovered is not skipped: the entered object may have been
    // destroyed, which makes its reference null, while its parents still wait for their exit.
    if (target == data.pointerEnter.Get() && (target || data.hovered.empty())) return;
    // The parents of the new target; those already hovered get no exit and no second enter.
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = target; g; g = g->parent()) chain.emplace_back(g);
    // A copy, because hovered is rebuilt below while the old list is still needed to tell who was
    // already entered. Moving from child A to child B of one panel sends exit to A and enter to B,
    // and nothing to the panel.
    const auto old = data.hovered;
    for (const auto& h : old) {
        GameObject* g = h.Get();
        if (!g || Contains(chain, g)) continue;
        ExecuteEvents::Execute<IPointerExitHandler>(g, data, &ExecuteEvents::PointerExit);
    }
    data.pointerEnter = Ref<GameObject>(target);
    data.hovered.clear();
    // Walks from the root down, so parents are entered before their children. References are
    // checked again because an earlier handler may have destroyed an object in the chain.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* g = it->Get();
        if (!g) continue;
        if (!Contains(old, g)) ExecuteEvents::Execute<IPointerEnterHandler>(g, data, &ExecuteEvents::PointerEnter);
        data.hovered.push_back(*it);
    }
}

void EventSystem::ReadTouches() {
    for (const Touch& t : Input::touches()) {
        switch (t.phase) {
            case TouchPhase::Began: InjectPointer(t.fingerId, PointerPhase::Down, t.position); break;
            case TouchPhase::Moved: InjectPointer(t.fingerId, PointerPhase::Move, t.position); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                InjectPointer(t.fingerId, PointerPhase::Up, t.position);
                // The next touch with this finger id starts from a fresh record, and the lifted
                // finger no longer counts as over anything.
                pointers_.erase(t.fingerId);
                break;
            case TouchPhase::Stationary: break;
        }
    }
}

void EventSystem::ReadMouse() {
    const Vector2 pos = Input::mousePosition();
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    // A press carries its own position and updates the hover, so no separate move is sent in that
    // frame.
    if (down) {
        InjectPointer(MOUSE_POINTER_ID, PointerPhase::Down, pos);
        mouseDown_ = true;
    } else if (!(pos == lastMouse_)) {
        InjectPointer(MOUSE_POINTER_ID, PointerPhase::Move, pos);
    }
    // A release is passed on only if this system saw the press. Press and release within one frame
    // are both sent, in that order.
    if (up && mouseDown_) {
        InjectPointer(MOUSE_POINTER_ID, PointerPhase::Up, pos);
        mouseDown_ = false;
    }
    lastMouse_ = pos;
}

// One record serves all selection events and is reset before each, so nothing carries over from
// the previous event.
PointerEventData& EventSystem::SelectionData() {
    selectionData_.Reset();
    return selectionData_;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // A select or deselect handler that changes the selection again is not followed.
    if (selecting_ || go == selected_.Get()) return;
    selecting_ = true;
    GameObject* old = selected_.Get();
    // The old object is still the selected one while its deselect handler runs; the new one is
    // already selected when its select handler runs.
    ExecuteEvents::Execute<IDeselectHandler>(old, SelectionData(), &ExecuteEvents::Deselect);
    selected_ = Ref<GameObject>(go);
    ExecuteEvents::Execute<ISelectHandler>(go, SelectionData(), &ExecuteEvents::Select);
    selecting_ = false;
}

void EventSystem::Submit() {
    ExecuteEvents::Execute<ISubmitHandler>(selected_.Get(), SelectionData(), &ExecuteEvents::Submit);
}

void EventSystem::Cancel() {
    ExecuteEvents::Execute<ICancelHandler>(selected_.Get(), SelectionData(), &ExecuteEvents::Cancel);
}

// Borrows the mouse's record but bypasses Process, so hover, press and drag state stay as they
// were. The stored position does change, so the next move's delta is measured from here.
void EventSystem::InjectScroll(Vector2 position, Vector2 scrollDelta) {
    PointerEventData& data = Data(MOUSE_POINTER_ID);
    UILayout::Update();
    std::vector<RaycastResult> hits;
    RaycastAll(position, hits);
    data.position = position;
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    data.scrollDelta = scrollDelta;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.currentObject(), data, &ExecuteEvents::Scroll);
    // Cleared so that later mouse events do not carry an old scroll amount.
    data.scrollDelta = {};
}

void EventSystem::Update() {
    if (current() != this) return;
    // Runs before input is read, so it goes to the object that was selected when the frame's
    // update began.
    if (GameObject* sel = selected_.Get())
        ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, SelectionData(), &ExecuteEvents::UpdateSelected);
    // Touches take the place of the mouse for the frame. lastMouse_ is not updated meanwhile, so a
    // cursor that moved is noticed on the first frame without touches.
    if (Input::touchCount() > 0) {
        ReadTouches();
    } else {
        ReadMouse();
    }
}

// Only the threshold is stored; pointer and selection state exist only at run time.
void EventSystem::Serialize(Value& fields) const { fields.Set("pixelDragThreshold", pixelDragThreshold); }
void EventSystem::Deserialize(const Value& fields) {
    pixelDragThreshold = static_cast<int>(fields.GetInt("pixelDragThreshold", pixelDragThreshold));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
