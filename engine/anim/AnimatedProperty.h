#pragma once
// engine::AnimatedProperty: one float of a scene object that a clip's curve drives, found from a
// root by a binding (path below the root, type name, property name). Property names take the
// serialized form or the script form:
//   Transform:       m_LocalPosition.x|y|z (localPosition.x), m_LocalScale.* (localScale.*),
//                    localEulerAnglesRaw.* (localEulerAngles.*, m_LocalEulerAngles.*)
//   RectTransform:   m_AnchoredPosition.x|y (anchoredPosition.*), m_SizeDelta.x|y (sizeDelta.*)
//   Graphic (Image, Text): m_Color.r|g|b|a (color.*)
//   CanvasGroup:     m_Alpha (alpha)          Image: m_FillAmount (fillAmount)
//   GameObject:      m_IsActive (isActive; above 0.5 is active)
//   any component:   m_Enabled (enabled; above 0.5 is enabled)
//   any component:   a numeric template field by its name ("volume"), or an element of an array
//                    field ("anchorMin.x"): read and written through the component's fields.
// A resolved property holds raw pointers: use it within the frame it was resolved in.
#include <string>
#include <string_view>

namespace engine {

class Component;
class GameObject;

class AnimatedProperty {
public:
    // Null (IsValid false) when the path, the component or the property is not there.
    static AnimatedProperty Resolve(GameObject* root, std::string_view path, std::string_view type,
                                    std::string_view property);

    bool IsValid() const { return kind_ != Kind::None; }
    float Read() const;
    void Write(float value) const;
    // Two resolved properties are the same float (blending adds their weights).
    bool SameAs(const AnimatedProperty& o) const;

private:
    enum class Kind {
        None,
        LocalPosition,
        LocalScale,
        LocalEuler,
        AnchoredPosition,
        SizeDelta,
        Color,
        Alpha,
        FillAmount,
        Active,
        Enabled,
        Field
    };
    Kind kind_ = Kind::None;
    int axis_ = 0;
    GameObject* object_ = nullptr;
    Component* component_ = nullptr;
    std::string field_;
};

}  // namespace engine
