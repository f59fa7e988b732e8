// Scroll views, scroll bars, event triggers with their event types, and free events a script
// creates and invokes with up to four arguments, as Lua sees them.
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "binding/NativeFunction.h"
#include "engine/core/RectTransform.h"
#include "engine/runtime/Debug.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "lua/ShellRegistration.h"
#include "lua/UiEventHandle.h"

namespace {

using namespace engine;
using lua_host::LuaListener;
using ScrollbarHandle = lua_host::UiEventHandle<Scrollbar, ScrollEvent, float>;
using InputFieldHandle = lua_host::UiEventHandle<InputField, InputFieldEvent, std::string>;

// A scroll view's value-changed event: listeners get the normalized position {x, y}.
class ScrollRectEventHandle {
public:
    explicit ScrollRectEventHandle(ScrollRect* s) : scroll_(s) {}
    void AddListener(const LuaListener& l) {
        if (ScrollRect* s = Get(); s && l.fn) {
            auto fn = l.fn;
            s->onValueChanged().AddListener([fn](Vector2 v) { fn->Call<void>(v); }, l.key);
        }
    }
    void RemoveListener(const LuaListener& l) {
        if (ScrollRect* s = Get()) s->onValueChanged().RemoveListenerByKey(l.key);
    }
    void RemoveAllListeners() {
        if (ScrollRect* s = Get()) s->onValueChanged().RemoveAllListeners();
    }
    void Invoke(Vector2 p) {
        if (ScrollRect* s = Get()) s->onValueChanged().Invoke(p);
    }
    int GetListenerCount() {
        ScrollRect* s = Get();
        return s ? static_cast<int>(s->onValueChanged().GetListenerCount()) : 0;
    }

private:
    ScrollRect* Get() {
        ScrollRect* s = scroll_.Get();
        if (!s) Debug::LogError("ScrollRect.onValueChanged: the control is destroyed");
        return s;
    }
    Ref<ScrollRect> scroll_;
};

// A free event: Lua functions called in the order they were added with the arguments of Invoke.
struct ScriptEvent {
    struct Entry {
        LuaListener listener;
        bool live = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;
};

binding::Candidate InvokeScriptEvent() {
    binding::Candidate c;
    c.arity = 5;  // the event and up to four arguments
    c.receiver = true;
    c.matches = [](lua_State*, int) { return true; };
    c.invoke = [](lua_State* L) {
        auto self = binding::Get<std::shared_ptr<ScriptEvent>>(L, 1);
        const int argc = lua_gettop(L) - 1;
        const auto snapshot = self->entries;
        for (const auto& e : snapshot) {
            if (!e->live || !e->listener.fn->PushLocked(L)) continue;
            for (int i = 2; i <= argc + 1; ++i) lua_pushvalue(L, i);
            if (lua_pcall(L, argc, 0, 0) != LUA_OK) {
                const char* m = lua_tostring(L, -1);
                Debug::LogError(std::string("Event listener failed: ") + (m ? m : "(no message)"));
                lua_pop(L, 1);
            }
        }
        return 0;
    };
    return c;
}

void RegisterScrolling(binding::LuaEnv& env) {
    binding::Enum<ScrollRect::MovementType>(env, "Engine.UI.ScrollRect.MovementType",
                                            {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
    binding::Enum<ScrollRect::ScrollbarVisibility>(
        env, "Engine.UI.ScrollRect.ScrollbarVisibility",
        {{"Permanent", 0}, {"AutoHide", 1}, {"AutoHideAndExpandViewport", 2}});
    binding::Enum<Scrollbar::Direction>(env, "Engine.UI.Scrollbar.Direction",
                                        {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    binding::Class<ScrollRectEventHandle>(env, "Engine.UI.ScrollRect.ScrollRectEvent")
        .Method("AddListener", &ScrollRectEventHandle::AddListener)
        .Method("RemoveListener", &ScrollRectEventHandle::RemoveListener)
        .Method("RemoveAllListeners", &ScrollRectEventHandle::RemoveAllListeners)
        .Method("Invoke", &ScrollRectEventHandle::Invoke)
        .Method("GetListenerCount", &ScrollRectEventHandle::GetListenerCount);
    binding::Class<ScrollRect>(env, "Engine.UI.ScrollRect")
        .Base<Component>()
        .Property("content", &ScrollRect::content, [](ScrollRect& s, RectTransform* rt) { s.SetContent(rt); })
        .Property("viewport", &ScrollRect::viewport, [](ScrollRect& s, RectTransform* rt) { s.SetViewport(rt); })
        .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar,
                  [](ScrollRect& s, Scrollbar* b) { s.SetHorizontalScrollbar(b); })
        .Property("verticalScrollbar", &ScrollRect::verticalScrollbar,
                  [](ScrollRect& s, Scrollbar* b) { s.SetVerticalScrollbar(b); })
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility)
        .Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility)
        .Property("velocity", &ScrollRect::velocity, [](ScrollRect& s, Vector2 v) { s.SetVelocity(v); })
        .Property("normalizedPosition", &ScrollRect::normalizedPosition,
                  [](ScrollRect& s, Vector2 p) { s.SetNormalizedPosition(p); })
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); })
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); })
        .Property("onValueChanged", [](ScrollRect& s) { return std::make_shared<ScrollRectEventHandle>(&s); })
        .Method("StopMovement", &ScrollRect::StopMovement);
    binding::Class<ScrollbarHandle>(env, "Engine.UI.Scrollbar.ScrollEvent")
        .Method("AddListener", &ScrollbarHandle::AddListener)
        .Method("RemoveListener", &ScrollbarHandle::RemoveListener)
        .Method("RemoveAllListeners", &ScrollbarHandle::RemoveAllListeners)
        .Method("Invoke", &ScrollbarHandle::Invoke)
        .Method("GetListenerCount", &ScrollbarHandle::GetListenerCount);
    binding::Class<Scrollbar>(env, "Engine.UI.Scrollbar")
        .Base<Selectable>()
        .Property("value", &Scrollbar::value, [](Scrollbar& b, float v) { b.SetValue(v); })
        .Property("size", &Scrollbar::size, [](Scrollbar& b, float v) { b.SetSize(v); })
        .Property("numberOfSteps", &Scrollbar::numberOfSteps, [](Scrollbar& b, int n) { b.SetNumberOfSteps(n); })
        .Property("direction", &Scrollbar::direction, [](Scrollbar& b, Scrollbar::Direction d) { b.SetDirection(d); })
        .Property("handleRect", &Scrollbar::handleRect, [](Scrollbar& b, RectTransform* rt) { b.SetHandleRect(rt); })
        .Property("onValueChanged",
                  [](Scrollbar& b) {
                      return std::make_shared<ScrollbarHandle>(&b, &Scrollbar::onValueChanged, "Scrollbar.onValueChanged");
                  })
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
}

EventTrigger::TriggerEvent* TriggerEventOf(EventTrigger& t, EventTriggerType type) {
    EventTrigger::TriggerEvent* e = t.callback(type);
    if (!e) Debug::LogError("EventTrigger: unknown event type " + std::to_string(static_cast<int>(type)));
    return e;
}

using TriggerEntry = EventTrigger::Entry;

// An entry's callback as Lua holds it: the entry stays alive while the handle does.
class TriggerEventHandle {
public:
    explicit TriggerEventHandle(std::shared_ptr<TriggerEntry> entry) : entry_(std::move(entry)) {}
    void AddListener(const LuaListener& l) {
        if (!l.fn) return;
        auto fn = l.fn;
        entry_->callback.AddListener([fn](std::shared_ptr<PointerEventData> d) { fn->Call<void>(d); }, l.key);
    }
    void RemoveListener(const LuaListener& l) { entry_->callback.RemoveListenerByKey(l.key); }
    void RemoveAllListeners() { entry_->callback.RemoveAllListeners(); }
    void Invoke(std::shared_ptr<PointerEventData> d) {
        entry_->callback.Invoke(d ? d : std::make_shared<PointerEventData>());
    }
    int GetListenerCount() const { return static_cast<int>(entry_->callback.GetListenerCount()); }

private:
    std::shared_ptr<TriggerEntry> entry_;
};

// A trigger's entries as a list (0-based, as the runtime's lists are).
class TriggerList {
public:
    explicit TriggerList(EventTrigger* t) : trigger_(t) {}
    void Add(std::shared_ptr<TriggerEntry> e) {
        if (auto* list = Get(); list && e) list->push_back(std::move(e));
    }
    bool Remove(const std::shared_ptr<TriggerEntry>& e) {
        auto* list = Get();
        if (!list) return false;
        const auto before = list->size();
        std::erase(*list, e);
        return list->size() != before;
    }
    void Clear() {
        if (auto* list = Get()) list->clear();
    }
    int Count() {
        auto* list = Get();
        return list ? static_cast<int>(list->size()) : 0;
    }
    std::shared_ptr<TriggerEntry> Item(int i) {
        auto* list = Get();
        if (!list || i < 0 || i >= static_cast<int>(list->size()))
            throw std::out_of_range("Index out of bounds: " + std::to_string(i));
        return (*list)[static_cast<std::size_t>(i)];
    }

private:
    std::vector<std::shared_ptr<TriggerEntry>>* Get() {
        EventTrigger* t = trigger_.Get();
        if (!t) Debug::LogError("EventTrigger.triggers: the trigger is destroyed");
        return t ? &t->triggers() : nullptr;
    }
    Ref<EventTrigger> trigger_;
};

int CountListeners(EventTrigger& t, EventTriggerType type) {
    int n = 0;
    for (const auto& e : t.triggers())
        if (e && e->eventID == type) n += static_cast<int>(e->callback.GetListenerCount());
    return n;
}

void RegisterTriggers(binding::LuaEnv& env) {
    binding::Enum<PointerButton>(env, "Engine.EventSystems.PointerEventData.InputButton",
                                 {{"Left", 0}, {"Right", 1}, {"Middle", 2}});
    binding::Enum<EventTriggerType>(env, "Engine.EventSystems.EventTriggerType",
                                    {{"PointerEnter", 0},
                                     {"PointerExit", 1},
                                     {"PointerDown", 2},
                                     {"PointerUp", 3},
                                     {"PointerClick", 4},
                                     {"Drag", 5},
                                     {"Drop", 6},
                                     {"Scroll", 7},
                                     {"UpdateSelected", 8},
                                     {"Select", 9},
                                     {"Deselect", 10},
                                     {"Move", 11},
                                     {"InitializePotentialDrag", 12},
                                     {"BeginDrag", 13},
                                     {"EndDrag", 14},
                                     {"Submit", 15},
                                     {"Cancel", 16}});
    binding::Class<TriggerEventHandle>(env, "Engine.EventSystems.EventTrigger.TriggerEvent")
        .Method("AddListener", &TriggerEventHandle::AddListener)
        .Method("RemoveListener", &TriggerEventHandle::RemoveListener)
        .Method("RemoveAllListeners", &TriggerEventHandle::RemoveAllListeners)
        .Method(
            "Invoke", [](TriggerEventHandle& h) { h.Invoke(nullptr); },
            [](TriggerEventHandle& h, std::shared_ptr<PointerEventData> d) { h.Invoke(std::move(d)); })
        .Method("GetListenerCount", &TriggerEventHandle::GetListenerCount);
    binding::Class<TriggerEntry>(env, "Engine.EventSystems.EventTrigger.Entry")
        .Constructor<>()
        .Field("eventID", &TriggerEntry::eventID)
        .Property("callback", [](TriggerEntry& e) {
            // The handle keeps the entry: it is the same object the trigger's list holds.
            return std::make_shared<TriggerEventHandle>(e.shared_from_this());
        });
    binding::Class<TriggerList>(env, "Engine.EventSystems.EventTrigger.TriggerList")
        .Method("Add", &TriggerList::Add)
        .Method("Remove", &TriggerList::Remove)
        .Method("Clear", &TriggerList::Clear)
        .Property("Count", &TriggerList::Count)
        .Method("get_Item", &TriggerList::Item)
        .Method("Get", &TriggerList::Item);
    binding::Class<EventTrigger>(env, "Engine.EventSystems.EventTrigger")
        .Base<Component>()
        .Property("triggers", [](EventTrigger& t) { return std::make_shared<TriggerList>(&t); })
        .Method("AddListener",
                [](EventTrigger& t, EventTriggerType type, const LuaListener& l) {
                    EventTrigger::TriggerEvent* e = TriggerEventOf(t, type);
                    if (!e || !l.fn) return;
                    auto fn = l.fn;
                    e->AddListener([fn](std::shared_ptr<PointerEventData> d) { fn->Call<void>(d); }, l.key);
                })
        .Method("RemoveListener",
                [](EventTrigger& t, EventTriggerType type, const LuaListener& l) {
                    for (const auto& e : t.triggers())
                        if (e && e->eventID == type) e->callback.RemoveListenerByKey(l.key);
                })
        .Method(
            "RemoveAllListeners",
            [](EventTrigger& t) {
                for (const auto& e : t.triggers())
                    if (e) e->callback.RemoveAllListeners();
            },
            [](EventTrigger& t, EventTriggerType type) {
                for (const auto& e : t.triggers())
                    if (e && e->eventID == type) e->callback.RemoveAllListeners();
            })
        .Method("GetListenerCount", &CountListeners);
}

void RegisterInputFields(binding::LuaEnv& env) {
    using F = InputField;
    binding::Enum<F::ContentType>(env, "Engine.UI.InputField.ContentType",
                                  {{"Standard", 0},
                                   {"Autocorrected", 1},
                                   {"IntegerNumber", 2},
                                   {"DecimalNumber", 3},
                                   {"Alphanumeric", 4},
                                   {"Name", 5},
                                   {"EmailAddress", 6},
                                   {"Password", 7},
                                   {"Pin", 8},
                                   {"Custom", 9}});
    binding::Enum<F::LineType>(env, "Engine.UI.InputField.LineType",
                               {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}});
    binding::Enum<F::InputType>(env, "Engine.UI.InputField.InputType",
                                {{"Standard", 0}, {"AutoCorrect", 1}, {"Password", 2}});
    binding::Enum<F::CharacterValidation>(
        env, "Engine.UI.InputField.CharacterValidation",
        {{"None", 0}, {"Integer", 1}, {"Decimal", 2}, {"Alphanumeric", 3}, {"Name", 4}, {"EmailAddress", 5}});
    binding::Class<InputFieldHandle>(env, "Engine.UI.InputField.InputFieldEvent")
        .Method("AddListener", &InputFieldHandle::AddListener)
        .Method("RemoveListener", &InputFieldHandle::RemoveListener)
        .Method("RemoveAllListeners", &InputFieldHandle::RemoveAllListeners)
        .Method("Invoke", &InputFieldHandle::Invoke)
        .Method("GetListenerCount", &InputFieldHandle::GetListenerCount);
    auto event = [](InputFieldEvent& (F::*which)(), const char* name) {
        return [which, name](F& f) { return std::make_shared<InputFieldHandle>(&f, which, name); };
    };
    binding::Class<F>(env, "Engine.UI.InputField")
        .Base<Selectable>()
        .Property("text", &F::text, [](F& f, const std::string& t) { f.SetText(t); })
        .Property("textComponent", &F::textComponent, [](F& f, Text* t) { f.SetTextComponent(t); })
        .Property("placeholder", &F::placeholder, [](F& f, Graphic* g) { f.SetPlaceholder(g); })
        .Property("characterLimit", &F::characterLimit, [](F& f, int n) { f.SetCharacterLimit(n); })
        .Property("contentType", &F::contentType, [](F& f, F::ContentType t) { f.SetContentType(t); })
        .Property("lineType", &F::lineType, [](F& f, F::LineType t) { f.SetLineType(t); })
        .Property("inputType", &F::inputType, [](F& f, F::InputType t) { f.SetInputType(t); })
        .Property("characterValidation", &F::characterValidation,
                  [](F& f, F::CharacterValidation v) { f.SetCharacterValidation(v); })
        .Field("readOnly", &F::readOnly)
        .Field("caretBlinkRate", &F::caretBlinkRate)
        .Field("caretWidth", &F::caretWidth)
        .Field("caretColor", &F::caretColor)
        .Field("selectionColor", &F::selectionColor)
        .Property("multiLine", &F::multiLine)
        .Property("isFocused", &F::isFocused)
        .Property("caretPosition", &F::caretPosition, [](F& f, int p) { f.SetCaretPosition(p); })
        .Property("selectionAnchorPosition", &F::selectionAnchorPosition,
                  [](F& f, int p) { f.SetSelectionAnchorPosition(p); })
        .Property("selectionFocusPosition", &F::selectionFocusPosition,
                  [](F& f, int p) { f.SetSelectionFocusPosition(p); })
        .Property("onValueChanged", event(&F::onValueChanged, "InputField.onValueChanged"))
        .Property("onEndEdit", event(&F::onEndEdit, "InputField.onEndEdit"))
        .Property("onSubmit", event(&F::onSubmit, "InputField.onSubmit"))
        .Method("SetTextWithoutNotify", &F::SetTextWithoutNotify)
        .Method("ActivateInputField", &F::ActivateInputField)
        .Method("DeactivateInputField", &F::DeactivateInputField)
        .Method("MoveTextStart", &F::MoveTextStart)
        .Method("MoveTextEnd", &F::MoveTextEnd)
        .Method("SelectAll", &F::SelectAll)
        .Method("ForceLabelUpdate", &F::ForceLabelUpdate);
}

void RegisterScriptEvents(binding::LuaEnv& env) {
    binding::Class<ScriptEvent> cls(env, "Engine.Events.Event");
    cls.Constructor<>()
        .Method("AddListener",
                [](ScriptEvent& e, const LuaListener& l) {
                    if (l.fn) e.entries.push_back(std::make_shared<ScriptEvent::Entry>(ScriptEvent::Entry{l, true}));
                })
        .Method("RemoveListener",
                [](ScriptEvent& e, const LuaListener& l) {
                    std::erase_if(e.entries, [&](const auto& entry) {
                        if (entry->listener.key != l.key) return false;
                        entry->live = false;
                        return true;
                    });
                })
        .Method("RemoveAllListeners",
                [](ScriptEvent& e) {
                    for (auto& entry : e.entries) entry->live = false;
                    e.entries.clear();
                })
        .Method("GetListenerCount", [](ScriptEvent& e) { return static_cast<int>(e.entries.size()); });
    cls.RawMethod("Invoke", InvokeScriptEvent());
}

}  // namespace

void RegisterUiEventClasses(binding::LuaEnv& env) {
    RegisterScrolling(env);
    RegisterTriggers(env);
    RegisterInputFields(env);
    RegisterScriptEvents(env);
}
