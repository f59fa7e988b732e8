/*
 * Turns a binding's path, type name and property name into a handle on one float, and reads or
 * writes that float through its owner. Resolve comes first: it settles the kind, and Read and
 * Write switch on it and cast the stored component unchecked, relying on the type tests Resolve
 * made. Position, scale, angle, size and colour writes fetch the whole value, change one element
 * and set it back, so the other elements keep their values. Names that match no built-in property
 * fall back to the component's serialized fields.
 */
#include "engine/anim/AnimatedProperty.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

// "m_LocalPosition.x" -> ("m_LocalPosition", 0); no suffix gives axis -1.
std::pair<std::string_view, int> SplitAxis(std::string_view property) {
    // The last dot counts, so "a.b.x" gives ("a.b", 0). An unknown suffix is left in the name:
    // "a.b" comes back whole with axis -1.
    const auto dot = property.rfind('.');
    if (dot == std::string_view::npos) return {property, -1};
    const std::string_view suffix = property.substr(dot + 1);
    // Two spellings share each index through i % 4: "g" stands at 5 and gives 1, the same as "y"
    // at 1.
    static constexpr std::array<std::string_view, 8> AXES{"x", "y", "z", "w", "r", "g", "b", "a"};
    for (std::size_t i = 0; i < AXES.size(); ++i)
        if (suffix == AXES[i]) return {property.substr(0, dot), static_cast<int>(i % 4)};
    return {property, -1};
}

bool Is(std::string_view name, std::initializer_list<std::string_view> spellings) {
    for (auto s : spellings)
        if (name == s) return true;
    return false;
}

// Returns a reference, so one helper serves both reading and assigning. Axes other than 0 and 1
// land on z, which is why Resolve admits only 0 to 2 for vectors.
float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& Channel(Color& c, int axis) { return axis == 0 ? c.r : (axis == 1 ? c.g : (axis == 2 ? c.b : c.a)); }

}  // namespace

// The kind stays None until a name matches, so each early return hands back an invalid property.
// Built-in names are tried first, then the enabled flag, then serialized fields.
AnimatedProperty AnimatedProperty::Resolve(GameObject* root, std::string_view path, std::string_view type,
                                           std::string_view property) {
    AnimatedProperty p;
    if (!root) return p;
    GameObject* go = path.empty() ? root : root->FindChild(path);
    if (!go) return p;
    p.object_ = go;
    const auto [name, axis] = SplitAxis(property);
    // The stored axis is 0 when there is no suffix; the local axis keeps -1, and the tests below
    // use that to tell whether a suffix was given.
    p.axis_ = axis < 0 ? 0 : axis;
    // A game object is not one of its own components, so it is handled before GetComponent; its
    // active flag is the one property offered.
    if (type == "GameObject") {
        if (Is(property, {"m_IsActive", "isActive", "active"})) p.kind_ = Kind::Active;
        return p;
    }
    Component* c = go->GetComponent(type);
    if (!c) return p;
    p.component_ = c;
    // Axis 3 ("w" or "a") is no vector element and must not reach Axis, which would take it for z.
    const bool vectorAxis = axis >= 0 && axis < 3;
    if (auto* t = dynamic_cast<Transform*>(c); t && vectorAxis) {
        if (Is(name, {"m_LocalPosition", "localPosition"})) p.kind_ = Kind::LocalPosition;
        if (Is(name, {"m_LocalScale", "localScale"})) p.kind_ = Kind::LocalScale;
        if (Is(name, {"localEulerAnglesRaw", "localEulerAngles", "m_LocalEulerAngles", "localEulerAnglesBaked"}))
            p.kind_ = Kind::LocalEuler;
        // These two properties have x and y only, so "m_SizeDelta.z" does not match here.
        if (dynamic_cast<RectTransform*>(c) && axis < 2) {
            if (Is(name, {"m_AnchoredPosition", "anchoredPosition"})) p.kind_ = Kind::AnchoredPosition;
            if (Is(name, {"m_SizeDelta", "sizeDelta"})) p.kind_ = Kind::SizeDelta;
        }
    }
    if (dynamic_cast<Graphic*>(c) && axis >= 0 && Is(name, {"m_Color", "color"})) p.kind_ = Kind::Color;
    if (dynamic_cast<CanvasGroup*>(c) && Is(property, {"m_Alpha", "alpha"})) p.kind_ = Kind::Alpha;
    if (dynamic_cast<Image*>(c) && Is(property, {"m_FillAmount", "fillAmount"})) p.kind_ = Kind::FillAmount;
    if (p.kind_ == Kind::None && Is(property, {"m_Enabled", "enabled"})) p.kind_ = Kind::Enabled;
    if (p.kind_ != Kind::None) return p;
    // A numeric field of the component's template fields.
    Value fields = Value::MakeMap();
    // Serializing shows which fields exist and their shape. "anchorMin.x" looks up "anchorMin" and
    // needs a number at index 0; a name without a suffix is looked up whole and must be a number.
    c->Serialize(fields);
    const Value* f = fields.Find(axis >= 0 ? name : property);
    if (f && (f->IsNumber() || (f->IsArray() && axis >= 0 && static_cast<std::size_t>(axis) < f->Size() &&
                                f->At(static_cast<std::size_t>(axis)).IsNumber()))) {
        p.kind_ = Kind::Field;
        p.field_ = std::string(axis >= 0 && f->IsArray() ? name : property);
        // Axis -1 marks a plain number, 0 or above an array element; Read and Write branch on that
        // sign.
        if (!f->IsArray()) p.axis_ = -1;
    }
    return p;
}

// Flags read as 1 or 0 so that they can be mixed with curve values like other floats. An
// unresolved property reads as 0.
float AnimatedProperty::Read() const {
    switch (kind_) {
        case Kind::None: return 0;
        case Kind::LocalPosition: {
            Vector3 v = object_->transform()->localPosition();
            return Axis(v, axis_);
        }
        case Kind::LocalScale: {
            Vector3 v = object_->transform()->localScale();
            return Axis(v, axis_);
        }
        case Kind::LocalEuler: {
            Vector3 v = object_->transform()->localEulerAngles();
            return Axis(v, axis_);
        }
        case Kind::AnchoredPosition: {
            Vector2 v = static_cast<RectTransform*>(component_)->anchoredPosition();
            return Axis(v, axis_);
        }
        case Kind::SizeDelta: {
            Vector2 v = static_cast<RectTransform*>(component_)->sizeDelta();
            return Axis(v, axis_);
        }
        case Kind::Color: {
            Color c = static_cast<Graphic*>(component_)->color();
            return Channel(c, axis_);
        }
        case Kind::Alpha: return static_cast<CanvasGroup*>(component_)->alpha();
        case Kind::FillAmount: return static_cast<Image*>(component_)->fillAmount();
        case Kind::Active: return object_->activeSelf() ? 1.0f : 0.0f;
        case Kind::Enabled: return component_->enabled() ? 1.0f : 0.0f;
        case Kind::Field: {
            // The component is serialized afresh on each read, so the value is current, at a
            // higher cost than the built-in kinds.
            Value fields = Value::MakeMap();
            component_->Serialize(fields);
            const Value& f = fields.Get(field_);
            return static_cast<float>(axis_ >= 0 ? f.At(static_cast<std::size_t>(axis_)).AsFloat() : f.AsFloat());
        }
    }
    return 0;
}

void AnimatedProperty::Write(float value) const {
    switch (kind_) {
        case Kind::None: return;
        case Kind::LocalPosition: {
            Vector3 v = object_->transform()->localPosition();
            Axis(v, axis_) = value;
            object_->transform()->SetLocalPosition(v);
            return;
        }
        case Kind::LocalScale: {
            Vector3 v = object_->transform()->localScale();
            Axis(v, axis_) = value;
            object_->transform()->SetLocalScale(v);
            return;
        }
        case Kind::LocalEuler: {
            Vector3 v = object_->transform()->localEulerAngles();
            Axis(v, axis_) = value;
            object_->transform()->SetLocalEulerAngles(v);
            return;
        }
        case Kind::AnchoredPosition: {
            auto* rt = static_cast<RectTransform*>(component_);
            Vector2 v = rt->anchoredPosition();
            Axis(v, axis_) = value;
            rt->SetAnchoredPosition(v);
            return;
        }
        case Kind::SizeDelta: {
            auto* rt = static_cast<RectTransform*>(component_);
            Vector2 v = rt->sizeDelta();
            Axis(v, axis_) = value;
            rt->SetSizeDelta(v);
            return;
        }
        case Kind::Color: {
            auto* g = static_cast<Graphic*>(component_);
            Color c = g->color();
            Channel(c, axis_) = value;
            g->SetColor(c);
            return;
        }
        case Kind::Alpha: static_cast<CanvasGroup*>(component_)->SetAlpha(value); return;
        case Kind::FillAmount: static_cast<Image*>(component_)->SetFillAmount(value); return;
        case Kind::Active:
            // SetActive is called only when the state changes, so a curve holding 1 does not
            // repeat the call each frame.
            if (object_->activeSelf() != (value > 0.5f)) object_->SetActive(value > 0.5f);
            return;
        case Kind::Enabled:
            if (component_->enabled() != (value > 0.5f)) component_->SetEnabled(value > 0.5f);
            return;
        case Kind::Field: {
            Value fields = Value::MakeMap();
            component_->Serialize(fields);
            Value* f = fields.Find(field_);
            // The field may have gone since Resolve; then nothing is written.
            if (!f) return;
            if (axis_ >= 0) {
                // Builds a new array with one element replaced: writing 5 to axis 1 of [1, 2, 3]
                // gives [1, 5, 3].
                Value updated = Value::MakeArray();
                for (std::size_t i = 0; i < f->Size(); ++i)
                    updated.Push(i == static_cast<std::size_t>(axis_) ? Value(value) : f->At(i));
                *f = std::move(updated);
            } else {
                *f = Value(value);
            }
            // Passes just the changed field, so the component's Deserialize has to keep its
            // current values for fields the map leaves out.
            Value one = Value::MakeMap();
            one.Set(field_, *f);
            component_->Deserialize(one);
            return;
        }
    }
}

// Different spellings of one property compare equal, since the kind is compared and not the text.
// The object is compared too, because active flags carry no component to tell two objects apart.
bool AnimatedProperty::SameAs(const AnimatedProperty& o) const {
    return kind_ == o.kind_ && axis_ == o.axis_ && object_ == o.object_ && component_ == o.component_ &&
           field_ == o.field_;
}

}  // namespace engine
