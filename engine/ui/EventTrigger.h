#pragma once
// engine::EventTrigger: listeners per event type on one interface object. Its entries (triggers)
// each pair an event type with a callback event; it receives every pointer, drag, scroll,
// selection and submit event the event system sends its object (so, as a handler of them all, it
// takes presses, clicks and drags for its object) and invokes, in entry order, the callbacks of
// the entries of that type with a copy of the event data. Template fields: none.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
    ENGINE_TYPE(EventTrigger, Component)
public:
    static constexpr int TYPE_COUNT = 17;
    using TriggerEvent = UIEvent<std::shared_ptr<PointerEventData>>;
    // Always made shared (the trigger's list and scripts hold them).
    struct Entry : std::enable_shared_from_this<Entry> {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };

    // The entries, shared with whoever made them (scripts keep and edit theirs).
    std::vector<std::shared_ptr<Entry>>& triggers() { return triggers_; }
    // The callback of the first entry of the type, made (appended) when there is none; null for
    // a type out of range.
    TriggerEvent* callback(EventTriggerType type);

    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override { Fire(EventTriggerType::InitializePotentialDrag, d); }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }
    void OnScroll(PointerEventData& d) override { Fire(EventTriggerType::Scroll, d); }
    void OnUpdateSelected(PointerEventData& d) override { Fire(EventTriggerType::UpdateSelected, d); }
    void OnSelect(PointerEventData& d) override { Fire(EventTriggerType::Select, d); }
    void OnDeselect(PointerEventData& d) override { Fire(EventTriggerType::Deselect, d); }
    void OnMove(PointerEventData& d) override { Fire(EventTriggerType::Move, d); }
    void OnSubmit(PointerEventData& d) override { Fire(EventTriggerType::Submit, d); }
    void OnCancel(PointerEventData& d) override { Fire(EventTriggerType::Cancel, d); }

private:
    void Fire(EventTriggerType type, PointerEventData& data);

    std::vector<std::shared_ptr<Entry>> triggers_;
};

}  // namespace engine
