#include "engine/ui/EventTrigger.h"

namespace engine {

EventTrigger::TriggerEvent* EventTrigger::callback(EventTriggerType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < events_.size() ? &events_[i] : nullptr;
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& data) {
    TriggerEvent* e = callback(type);
    if (!e || e->GetListenerCount() == 0) return;
    e->Invoke(std::make_shared<PointerEventData>(data));
}

}  // namespace engine
