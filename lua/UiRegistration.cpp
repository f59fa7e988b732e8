// The engine's interface system as Lua sees it: canvases, canvas groups and scalers with their
// modes, graphic raycasters, graphics, texts, images, buttons with their click events, sliders,
// toggles and toggle groups, render modes, rectangle layouts, screens built from template JSON,
// the event system with pointer injection, and the screen's pixels to read back what was painted.
//
// Colours and vectors travel as the binding's value types (Engine.Color, Engine.Vector2); the
// older forms with separate numbers (SetColor(r, g, b, a)) stay for existing scripts.
#include <array>
#include <memory>
#include <string>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UIAssets.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRenderer.h"
#include "lua/ShellRegistration.h"
#include "lua/UiEventHandle.h"

namespace {

using namespace engine;
using lua_host::LuaListener;
using ClickHandle = lua_host::UiEventHandle<Button, ButtonClickedEvent>;
using SliderHandle = lua_host::UiEventHandle<Slider, SliderEvent, float>;
using ToggleHandle = lua_host::UiEventHandle<Toggle, ToggleEvent, bool>;

// Empty tag types with no state. The binding's Class needs a C++ type for each Lua class, and
// these two carry only static methods, so scripts use them as named groups of functions and never
// hold an instance.
struct ScreenPixels {};
struct UIBuilder {};

// A template's JSON text built under `parent` (or at the root of the active scene).
GameObject* BuildFromJson(const std::string& json, GameObject* parent) {
    // FromJson may give back nothing, and that is tested before the template is dereferenced. Text
    // that yields no template therefore comes back as nullptr, so a caller has to check the result
    // before using the object.
    auto tmpl = ObjectTemplate::FromJson("script", json);
    return tmpl ? Object::Instantiate(*tmpl, parent) : nullptr;
}

// One body serves all three event types, because the argument list comes from H itself: Invoke
// takes nothing for ClickHandle, one float for SliderHandle and one bool for ToggleHandle. Taking
// &H::AddListener and the others by name works only while the handle has a single function of each
// name; an overload there would make these expressions ambiguous.
template <class H>
void RegisterEventHandle(binding::LuaEnv& env, const char* name) {
    binding::Class<H>(env, name)
        .Method("AddListener", &H::AddListener)
        .Method("RemoveListener", &H::RemoveListener)
        .Method("RemoveAllListeners", &H::RemoveAllListeners)
        .Method("Invoke", &H::Invoke)
        .Method("GetListenerCount", &H::GetListenerCount);
}

void RegisterEnums(binding::LuaEnv& env) {
    binding::Enum<RenderMode>(env, "Engine.RenderMode",
                              {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
    binding::Enum<CanvasScaler::ScaleMode>(
        env, "Engine.UI.CanvasScaler.ScaleMode",
        {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}});
    binding::Enum<CanvasScaler::ScreenMatchMode>(env, "Engine.UI.CanvasScaler.ScreenMatchMode",
                                                 {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
    binding::Enum<TextAnchor>(env, "Engine.TextAnchor",
                              {{"UpperLeft", 0},
                               {"UpperCenter", 1},
                               {"UpperRight", 2},
                               {"MiddleLeft", 3},
                               {"MiddleCenter", 4},
                               {"MiddleRight", 5},
                               {"LowerLeft", 6},
                               {"LowerCenter", 7},
                               {"LowerRight", 8}});
    binding::Enum<HorizontalWrapMode>(env, "Engine.HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}});
    binding::Enum<FontStyle>(env, "Engine.FontStyle", {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
    binding::Enum<VerticalWrapMode>(env, "Engine.VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
    binding::Enum<Image::Type>(env, "Engine.UI.Image.Type",
                               {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
    binding::Enum<Image::FillMethod>(
        env, "Engine.UI.Image.FillMethod",
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    binding::Enum<Slider::Direction>(env, "Engine.UI.Slider.Direction",
                                     {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    binding::Enum<Selectable::Transition>(env, "Engine.UI.Selectable.Transition", {{"None", 0}, {"ColorTint", 1}});
}

void RegisterCanvasClasses(binding::LuaEnv& env) {
    binding::Class<Canvas>(env, "Engine.Canvas")
        .Base<Component>()
        .Property("renderMode", &Canvas::renderMode, [](Canvas& c, RenderMode m) { c.SetRenderMode(m); })
        .Property("sortingOrder", &Canvas::sortingOrder, [](Canvas& c, int o) { c.SetSortingOrder(o); })
        .Property("overrideSorting", &Canvas::overrideSorting, [](Canvas& c, bool v) { c.SetOverrideSorting(v); })
        .Property("planeDistance", &Canvas::planeDistance, [](Canvas& c, float d) { c.SetPlaneDistance(d); })
        .Property("worldCamera", &Canvas::worldCamera, [](Canvas& c, Camera* cam) { c.SetWorldCamera(cam); })
        .Property("scaleFactor", &Canvas::scaleFactor, [](Canvas& c, float f) { c.SetScaleFactor(f); })
        .Property("isRootCanvas", &Canvas::isRootCanvas)
        .Property("rootCanvas", &Canvas::rootCanvas);
    binding::Class<CanvasScaler>(env, "Engine.UI.CanvasScaler")
        .Base<Component>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Method("SetReferenceResolution",
                [](CanvasScaler& s, float w, float h) {
                    s.referenceResolution = {w, h};
                })
        .Method("GetReferenceResolution", [](CanvasScaler& s) { return s.referenceResolution; })
        .Field("referenceResolution", &CanvasScaler::referenceResolution);
    binding::Class<CanvasGroup>(env, "Engine.CanvasGroup")
        .Base<Component>()
        .Property("alpha", &CanvasGroup::alpha, [](CanvasGroup& g, float a) { g.SetAlpha(a); })
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    binding::Class<GraphicRaycaster>(env, "Engine.UI.GraphicRaycaster")
        .Base<Component>()
        .Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

void RegisterGraphicClasses(binding::LuaEnv& env) {
    binding::Class<Graphic>(env, "Engine.UI.Graphic")
        .Base<Component>()
        .Property("raycastTarget", &Graphic::raycastTarget, [](Graphic& g, bool v) { g.SetRaycastTarget(v); })
        .Property("canvas", &Graphic::canvas)
        .Property("rectTransform", &Graphic::rectTransform)
        .Method("SetColor", [](Graphic& g, float r, float gr, float b, float a) { g.SetColor(Color(r, gr, b, a)); })
        .Method("GetColor", [](Graphic& g) { return g.color(); })
        .Property("color", &Graphic::color, [](Graphic& g, const Color& c) { g.SetColor(c); })
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetAllDirty", &Graphic::SetAllDirty);
    binding::Class<Text>(env, "Engine.UI.Text")
        .Base<Graphic>()
        .Property("text", &Text::text, [](Text& t, const std::string& s) { t.SetText(s); })
        .Property("fontSize", &Text::fontSize, [](Text& t, int s) { t.SetFontSize(s); })
        .Property("alignment", &Text::alignment, [](Text& t, TextAnchor a) { t.SetAlignment(a); })
        .Property("horizontalOverflow", &Text::horizontalOverflow,
                  [](Text& t, HorizontalWrapMode m) { t.SetHorizontalOverflow(m); })
        .Property("verticalOverflow", &Text::verticalOverflow,
                  [](Text& t, VerticalWrapMode m) { t.SetVerticalOverflow(m); })
        .Property("lineSpacing", &Text::lineSpacing, [](Text& t, float s) { t.SetLineSpacing(s); })
        .Property("fontStyle", &Text::fontStyle, [](Text& t, FontStyle f) { t.SetFontStyle(f); })
        .Property("supportRichText", &Text::supportRichText, [](Text& t, bool v) { t.SetSupportRichText(v); })
        .Property("resizeTextForBestFit", &Text::resizeTextForBestFit,
                  [](Text& t, bool v) { t.SetResizeTextForBestFit(v); })
        .Property("resizeTextMinSize", &Text::resizeTextMinSize, [](Text& t, int v) { t.SetResizeTextMinSize(v); })
        .Property("resizeTextMaxSize", &Text::resizeTextMaxSize, [](Text& t, int v) { t.SetResizeTextMaxSize(v); })
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight)
        .Method("SetFont", [](Text& t, const std::string& name) {
            auto f = UIAssets::FindFont(name);
            if (f || name.empty()) t.SetFont(f);
            return f != nullptr;
        });
    binding::Class<Image>(env, "Engine.UI.Image")
        .Base<Graphic>()
        .Property("type", &Image::type, [](Image& i, Image::Type t) { i.SetType(t); })
        .Property("preserveAspect", &Image::preserveAspect, [](Image& i, bool v) { i.SetPreserveAspect(v); })
        .Property("fillCenter", &Image::fillCenter, [](Image& i, bool v) { i.SetFillCenter(v); })
        .Property("fillMethod", &Image::fillMethod, [](Image& i, Image::FillMethod m) { i.SetFillMethod(m); })
        .Property("fillAmount", &Image::fillAmount, [](Image& i, float a) { i.SetFillAmount(a); })
        .Property("fillOrigin", &Image::fillOrigin, [](Image& i, int o) { i.SetFillOrigin(o); })
        .Property("fillClockwise", &Image::fillClockwise, [](Image& i, bool v) { i.SetFillClockwise(v); })
        .Property("minWidth", &Image::minWidth)
        .Property("minHeight", &Image::minHeight)
        .Property("preferredWidth", &Image::preferredWidth)
        .Property("preferredHeight", &Image::preferredHeight)
        .Method("SetSprite",
                [](Image& i, const std::string& name) {
                    auto s = name.empty() ? nullptr : UIAssets::FindSprite(name);
                    i.SetSprite(s);
                    return s != nullptr;
                })
        .Method("SetNativeSize", &Image::SetNativeSize);
}

void RegisterControlClasses(binding::LuaEnv& env) {
    // The handle classes come before the controls because the onClick and onValueChanged getters
    // below return objects of these types, and Lua needs their methods to do anything with them.
    RegisterEventHandle<ClickHandle>(env, "Engine.UI.Button.ButtonClickedEvent");
    RegisterEventHandle<SliderHandle>(env, "Engine.UI.Slider.SliderEvent");
    RegisterEventHandle<ToggleHandle>(env, "Engine.UI.Toggle.ToggleEvent");
    // The interactable property and IsInteractable() reach two different members of the control.
    // Scripts should not take one for the other: the property is what SetInteractable writes, and
    // the method is the control's own answer.
    binding::Class<Selectable>(env, "Engine.UI.Selectable")
        .Base<Component>()
        .Property("interactable", &Selectable::interactable, [](Selectable& s, bool v) { s.SetInteractable(v); })
        .Property("transition", &Selectable::transition,
                  [](Selectable& s, Selectable::Transition t) { s.SetTransition(t); })
        .Property("targetGraphic", &Selectable::targetGraphic, [](Selectable& s, Graphic* g) { s.SetTargetGraphic(g); })
        .Method("IsInteractable", &Selectable::IsInteractable);
    // Each read of onClick makes a new handle, but the listeners live in the button's event and
    // not in the handle. A function added through one read can thus be removed through a later
    // one, and dropping a handle removes nothing. The text "Button.onClick" is what the log shows
    // when a kept handle is used after the button is destroyed.
    binding::Class<Button>(env, "Engine.UI.Button")
        .Base<Selectable>()
        .Property("onClick",
                  [](Button& b) { return std::make_shared<ClickHandle>(&b, &Button::onClick, "Button.onClick"); })
        .Method("Press", &Button::Press);
    // Assigning value goes through SetValue, while SetValueWithoutNotify is the separate way in
    // for a script that updates the slider from its own data and does not want its listeners
    // called back.
    binding::Class<Slider>(env, "Engine.UI.Slider")
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, [](Slider& s, float v) { s.SetMinValue(v); })
        .Property("maxValue", &Slider::maxValue, [](Slider& s, float v) { s.SetMaxValue(v); })
        .Property("wholeNumbers", &Slider::wholeNumbers, [](Slider& s, bool v) { s.SetWholeNumbers(v); })
        .Property("value", &Slider::value, [](Slider& s, float v) { s.SetValue(v); })
        .Property("normalizedValue", &Slider::normalizedValue, [](Slider& s, float v) { s.SetNormalizedValue(v); })
        .Property("direction", &Slider::direction, [](Slider& s, Slider::Direction d) { s.SetDirection(d); })
        .Property("fillRect", &Slider::fillRect, [](Slider& s, RectTransform* rt) { s.SetFillRect(rt); })
        .Property("handleRect", &Slider::handleRect, [](Slider& s, RectTransform* rt) { s.SetHandleRect(rt); })
        .Property("onValueChanged",
                  [](Slider& s) {
                      // The handle stores a weak reference and the address of the accessor, not
                      // the event's address, so the event is looked up again on each call. Its
                      // listeners receive one float.
                      return std::make_shared<SliderHandle>(&s, &Slider::onValueChanged, "Slider.onValueChanged");
                  })
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    // As with the slider, isOn is written through SetIsOn and SetIsOnWithoutNotify is kept as a
    // separate method. Code that answers onValueChanged by setting the same toggle again should
    // use the latter to keep from calling itself.
    binding::Class<Toggle>(env, "Engine.UI.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, [](Toggle& t, bool v) { t.SetIsOn(v); })
        .Property("group", &Toggle::group, [](Toggle& t, ToggleGroup* g) { t.SetGroup(g); })
        .Property("graphic", &Toggle::graphic, [](Toggle& t, Graphic* g) { t.SetGraphic(g); })
        .Property("onValueChanged",
                  [](Toggle& t) {
                      // Listeners of this event receive one bool. The handle does not keep the
                      // toggle alive.
                      return std::make_shared<ToggleHandle>(&t, &Toggle::onValueChanged, "Toggle.onValueChanged");
                  })
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
    // SetAllTogglesOff and NotifyToggleOn take a second argument in C++ that the lambdas fix at
    // true, so scripts cannot choose it and pass only the toggle, or nothing at all.
    // allowSwitchOff is a plain member, so changing it does not by itself touch any toggle.
    binding::Class<ToggleGroup>(env, "Engine.UI.ToggleGroup")
        .Base<Component>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(true); })
        .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle* t) { g.NotifyToggleOn(t, true); })
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle);
}

void RegisterLayoutClasses(binding::LuaEnv& env) {
    binding::Class<RectTransform>(env, "Engine.RectTransform")
        .Base<engine::Transform>()
        .Property(
            "anchorMin", [](RectTransform& r) { return r.anchorMin(); },
            [](RectTransform& r, const Vector2& v) { r.SetAnchorMin(v); })
        .Property(
            "anchorMax", [](RectTransform& r) { return r.anchorMax(); },
            [](RectTransform& r, const Vector2& v) { r.SetAnchorMax(v); })
        .Property(
            "pivot", [](RectTransform& r) { return r.pivot(); },
            [](RectTransform& r, const Vector2& v) { r.SetPivot(v); })
        .Property(
            "anchoredPosition", [](RectTransform& r) { return r.anchoredPosition(); },
            [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); })
        .Property(
            "sizeDelta", [](RectTransform& r) { return r.sizeDelta(); },
            [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); })
        .Method("StretchToFill", &RectTransform::StretchToFill)
        .Method("GetScreenRect", [](RectTransform& r) {
            UILayout::Update();
            Vector2 a, b;
            const ScreenMapping m = UILayout::MapToScreen(r);
            const Rect local = UILayout::LocalRect(r);
            a = m.ToScreen(local.min()), b = m.ToScreen(local.max());
            return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
        });
    binding::Class<UIBuilder>(env, "Engine.UI.UIBuilder")
        .StaticMethod(
            "FromJson", [](const std::string& json) { return BuildFromJson(json, nullptr); },
            [](const std::string& json, GameObject* parent) { return BuildFromJson(json, parent); });
}

void RegisterEventClasses(binding::LuaEnv& env) {
    binding::Class<PointerEventData>(env, "Engine.EventSystems.PointerEventData")
        .Constructor<>()
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Method("SetPosition",
                [](PointerEventData& d, float x, float y) {
                    d.position = {x, y};
                })
        .Property("pointerPress", [](PointerEventData& d) { return d.pointerPress; })
        .Property(
            "pointerDrag", [](PointerEventData& d) { return d.pointerDrag; },
            [](PointerEventData& d, GameObject* go) { d.pointerDrag = Ref<GameObject>(go); })
        .Property("pointerEnter", [](PointerEventData& d) { return d.pointerEnter; })
        .Property("currentObject", [](PointerEventData& d) { return d.currentObject(); })
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("button", &PointerEventData::button)
        .Field("dragging", &PointerEventData::dragging)
        .Field("clickCount", &PointerEventData::clickCount);
    binding::Class<EventSystem>(env, "Engine.EventSystems.EventSystem")
        .Base<Component>()
        .StaticProperty("current", [] { return EventSystem::current(); })
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Method("Click",
                [](EventSystem& s, float x, float y) {
                    s.Click({x, y});
                })
        .Method("PointerDown",
                [](EventSystem& s, int id, float x, float y) {
                    s.InjectPointer(id, PointerPhase::Down, {x, y});
                })
        .Method("PointerMove",
                [](EventSystem& s, int id, float x, float y) {
                    s.InjectPointer(id, PointerPhase::Move, {x, y});
                })
        .Method("PointerUp",
                [](EventSystem& s, int id, float x, float y) {
                    s.InjectPointer(id, PointerPhase::Up, {x, y});
                })
        .Method("ObjectUnder",
                [](EventSystem& s, float x, float y) {
                    return s.ObjectUnder({x, y});
                })
        .Method("Scroll",
                [](EventSystem& s, float x, float y, float dx, float dy) {
                    s.InjectScroll({x, y}, {dx, dy});
                })
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
        .Method("Submit", &EventSystem::Submit)
        .Method("Cancel", &EventSystem::Cancel)
        .Method("IsPointerOverGameObject", [](EventSystem& s) { return s.IsPointerOverGameObject(); });
    binding::Class<ScreenPixels>(env, "Engine.UI.ScreenPixels")
        .StaticMethod("Paint", [] { UIRenderer::PaintFrame(Framebuffer::ScreenBuffer()); })
        .StaticMethod("GetPixel", [](int x, int y) { return Framebuffer::ScreenBuffer().GetPixel(x, y); });
}

}  // namespace

// Enums come first because the class properties registered afterwards take and return them. Within
// each group a base stands before the classes that name it, such as Selectable before Button,
// Slider and Toggle; a new class should keep to that order.
void RegisterUiClasses(binding::LuaEnv& env) {
    RegisterEnums(env);
    RegisterCanvasClasses(env);
    RegisterGraphicClasses(env);
    RegisterControlClasses(env);
    RegisterLayoutClasses(env);
    RegisterEventClasses(env);
}
