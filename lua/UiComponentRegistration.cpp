// The shell's touch components and localised text for Lua, and the world renderers and
// materials the visual components work on. Vectors travel as {x, y}, colours as {r, g, b, a}.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/LuaError.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "lua/OwnedByLua.h"
#include "lua/ShellRegistration.h"
#include "ui/LocalText.h"
#include "ui/TouchDrag.h"
#include "ui/TouchPress.h"
#include "ui/UiComponentTypes.h"

namespace {

std::vector<engine::Material*> Raw(const std::vector<std::shared_ptr<engine::Material>>& list) {
    std::vector<engine::Material*> out;
    for (const auto& m : list) out.push_back(m.get());
    return out;
}

void RegisterMaterials(binding::LuaEnv& env) {
    using engine::Material;
    binding::Class<Material>(env, "Engine.Material")
        .StaticMethod("New",
                      [](const std::string& name) { return OwnedByLua<Material>{std::make_shared<Material>(name)}; })
        .Property("name", [](Material& m) { return m.GetName(); })
        .Property(
            "renderQueue", [](Material& m) { return m.renderQueue; }, [](Material& m, int q) { m.renderQueue = q; })
        .Property(
            "mainTextureScale", [](Material& m) { return m.mainTextureScale; },
            [](Material& m, const engine::Vector2& v) { m.mainTextureScale = v; })
        .Property(
            "mainTextureOffset", [](Material& m) { return m.mainTextureOffset; },
            [](Material& m, const engine::Vector2& v) { m.mainTextureOffset = v; })
        .Property(
            "color", [](Material& m) { return m.color; }, [](Material& m, const engine::Color& c) { m.color = c; })
        .Property("mainTextureName", [](Material& m) { return m.mainTextureName(); });
}

void RegisterRenderers(binding::LuaEnv& env) {
    using engine::Renderer;
    binding::Class<Renderer>(env, "Engine.Renderer")
        .Base<engine::Component>()
        .Property("material", [](Renderer& r) { return r.material(); })
        .Property("materials", [](Renderer& r) { return Raw(r.materials()); })
        .Property(
            "sharedMaterial", [](Renderer& r) { return r.sharedMaterial(); },
            [](Renderer& r, const std::shared_ptr<engine::Material>& m) { r.SetSharedMaterial(m); })
        .Property("sharedMaterials", [](Renderer& r) { return Raw(r.sharedMaterials()); });
    binding::Class<engine::MeshRenderer>(env, "Engine.MeshRenderer").Base<Renderer>().Base<engine::Component>();
    binding::Class<engine::SpriteRenderer>(env, "Engine.SpriteRenderer")
        .Base<Renderer>()
        .Base<engine::Component>()
        .Property(
            "color", [](engine::SpriteRenderer& s) { return s.color; },
            [](engine::SpriteRenderer& s, const engine::Color& c) { s.color = c; });
    binding::Class<engine::MeshFilter>(env, "Engine.MeshFilter")
        .Base<engine::Component>()
        .Property("meshName",
                  [](engine::MeshFilter& f) { return f.sharedMesh ? f.sharedMesh->GetName() : std::string(); });
}

// The event operations may be called from Lua with an event record. The press operations read
// none of it, so without one they get a blank record; a drag moves the element to the record's
// pointer, and a blank one would throw the element into the screen's corner: that is a Lua error.
template <class C, void (C::*Op)(engine::PointerEventData&)>
auto EventOp() {
    return [](C& c, engine::PointerEventData* e) {
        engine::PointerEventData blank;
        (c.*Op)(e ? *e : blank);
    };
}

template <void (TouchDrag::*Op)(engine::PointerEventData&)>
auto DragOp(const char* name) {
    return [name](TouchDrag& d, engine::PointerEventData* e) {
        if (!e)
            throw binding::LuaError(std::string("TouchDrag.") + name +
                                    " needs an event record (the pointer it follows)");
        (d.*Op)(*e);
    };
}

void RegisterTouchComponents(binding::LuaEnv& env) {
    binding::Class<TouchDrag>(env, "TouchDrag")
        .Base<engine::Component>()
        .Method("OnBeginDrag", DragOp<&TouchDrag::OnBeginDrag>("OnBeginDrag"))
        .Method("OnDrag", DragOp<&TouchDrag::OnDrag>("OnDrag"))
        .Method("OnEndDrag", DragOp<&TouchDrag::OnEndDrag>("OnEndDrag"))
        .Field("onBeginDragInLua", &TouchDrag::onBeginDragInLua)
        .Field("onDragingInLua", &TouchDrag::onDragingInLua)
        .Field("onDragEndInLua", &TouchDrag::onDragEndInLua);
    binding::Class<TouchPress>(env, "TouchPress")
        .Base<engine::Component>()
        .Method("OnPointerDown", EventOp<TouchPress, &TouchPress::OnPointerDown>())
        .Method("OnPointerExit", EventOp<TouchPress, &TouchPress::OnPointerExit>())
        .Method("OnPointerUp", EventOp<TouchPress, &TouchPress::OnPointerUp>())
        .Method("OnPointerClick", EventOp<TouchPress, &TouchPress::OnPointerClick>())
        .Method("SetPressCallBack", &TouchPress::SetPressCallBack)
        .Field("interval", &TouchPress::interval)
        .Field("invokeOnce", &TouchPress::invokeOnce)
        .Field("onPress", &TouchPress::onPress)
        .Field("onClick", &TouchPress::onClick);
    // Its text members beside these come from Engine.UI.Text, registered before it.
    binding::Class<LocalText>(env, "Engine.UI.LocalText")
        .Base<engine::Text>()
        .Base<engine::Graphic>()
        .Base<engine::Component>()
        // nil is the null text of the base component: it clears the text (or the key).
        .Property(
            "text", [](LocalText& t) { return t.text(); },
            [](LocalText& t, const std::optional<std::string>& s) { t.SetText(s.value_or("")); })
        .Property(
            "m_LocalKey", [](LocalText& t) { return t.m_LocalKey; },
            [](LocalText& t, const std::optional<std::string>& key) { t.m_LocalKey = key.value_or(""); });
}

}  // namespace

void RegisterUiComponentClasses(binding::LuaEnv& env) {
    // Scripts add these components by name: the names must be known before the first script runs.
    RegisterUiComponentTypes();
    RegisterMaterials(env);
    RegisterRenderers(env);
    RegisterTouchComponents(env);
}
