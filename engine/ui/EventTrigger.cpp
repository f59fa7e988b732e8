/*
 * Finds or appends the callback entry for an event type, and passes events to the listeners of
 * matching entries.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

EventTrigger::TriggerEvent* EventTrigger::callback(EventTriggerType type) {
    if (static_cast<int>(type) < 0 || static_cast<int>(type) >= TYPE_COUNT) return nullptr;
    for (const auto& e : triggers_)
        if (e && e->eventID == type) return &e->callback;
    auto entry = std::make_shared<Entry>();
    entry->eventID = type;
    triggers_.push_back(entry);
    return &entry->callback;
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& data) {
    // A copy: a listener may add or remove entries.
    const auto entries = triggers_;
    // Made for the first matching entry that has listeners and shared by the later ones, so what a
    // listener changes reaches later listeners but not the caller's data.
    std::shared_ptr<PointerEventData> copy;
    for (const auto& e : entries) {
        if (!e || e->eventID != type || e->callback.GetListenerCount() == 0) continue;
        if (!copy) copy = std::make_shared<PointerEventData>(data);
        e->callback.Invoke(copy);
    }
}

}  // namespace engine
