#pragma once
// engine::ExecuteEvents: sends one pointer event to the components of a scene object that
// implement its handler interface (active, enabled components only, in component order).
// ExecuteHierarchy goes up from the object through its parents and stops at the first object
// that handled the event, returning it. A handler that throws is logged; the event counts as
// handled. Main thread only.
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

namespace detail {
void LogHandlerFailure(const char* what);
}

class ExecuteEvents {
public:
    template <class H>
    using Function = void (*)(H& handler, PointerEventData& data);

    template <class H>
    static bool CanHandle(const GameObject* go) {
        return go && !Handlers<H>(go).empty();
    }

    // True when at least one component handled the event.
    template <class H>
    static bool Execute(GameObject* go, PointerEventData& data, Function<H> fn) {
        if (!go) return false;
        // Owning copies: a handler may destroy the object or its other components.
        const auto handlers = Handlers<H>(go);
        for (const auto& [keep, h] : handlers) {
            if (keep->IsDestroyed()) continue;
            try {
                fn(*h, data);
            } catch (const std::exception& e) {
                detail::LogHandlerFailure(e.what());
            } catch (...) {
                detail::LogHandlerFailure("unknown exception");
            }
        }
        return !handlers.empty();
    }

    // The object (go or a parent) that handled the event; null when none did.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, Function<H> fn) {
        for (GameObject* g = go; g; g = g->parent())
            if (Execute<H>(g, data, fn)) return g;
        return nullptr;
    }

    // The first of go and its parents that can handle H; null when none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->parent())
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }

    static void PointerEnter(IPointerEnterHandler& h, PointerEventData& d) { h.OnPointerEnter(d); }
    static void PointerExit(IPointerExitHandler& h, PointerEventData& d) { h.OnPointerExit(d); }
    static void PointerDown(IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); }
    static void PointerUp(IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); }
    static void PointerClick(IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); }
    static void InitializePotentialDrag(IInitializePotentialDragHandler& h, PointerEventData& d) {
        h.OnInitializePotentialDrag(d);
    }
    static void BeginDrag(IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); }
    static void Drag(IDragHandler& h, PointerEventData& d) { h.OnDrag(d); }
    static void EndDrag(IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); }
    static void Drop(IDropHandler& h, PointerEventData& d) { h.OnDrop(d); }
    static void Scroll(IScrollHandler& h, PointerEventData& d) { h.OnScroll(d); }
    static void Select(ISelectHandler& h, PointerEventData& d) { h.OnSelect(d); }
    static void Deselect(IDeselectHandler& h, PointerEventData& d) { h.OnDeselect(d); }
    static void UpdateSelected(IUpdateSelectedHandler& h, PointerEventData& d) { h.OnUpdateSelected(d); }
    static void Move(IMoveHandler& h, PointerEventData& d) { h.OnMove(d); }
    static void Submit(ISubmitHandler& h, PointerEventData& d) { h.OnSubmit(d); }
    static void Cancel(ICancelHandler& h, PointerEventData& d) { h.OnCancel(d); }

private:
    template <class H>
    static std::vector<std::pair<std::shared_ptr<Object>, H*>> Handlers(const GameObject* go) {
        std::vector<std::pair<std::shared_ptr<Object>, H*>> out;
        if (!go->activeInHierarchy()) return out;
        for (Component* c : go->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (H* h = dynamic_cast<H*>(c)) out.emplace_back(c->shared_from_this(), h);
        }
        return out;
    }
};

}  // namespace engine
