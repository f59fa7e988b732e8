#pragma once
// engine::Transform: placement of a scene object (local position, scale and angles) and a view
// of its place in the hierarchy, which mirrors the GameObject's parent and children. Every scene
// object has exactly one, as its first component. There is no rotation in world placement: the
// shell's screens only translate and scale.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {

class Transform : public Component {
    ENGINE_TYPE(Transform, Component)
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localEulerAngles_; }
    void SetLocalEulerAngles(Vector3 a) { localEulerAngles_ = a; }
    // World placement through the parents' positions and scales.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;

    Transform* parent() const;
    // Keeps the local placement (the shell never asks to keep the world placement).
    bool SetParent(Transform* parent);
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

    // Used when a RectTransform replaces a plain Transform.
    void CopyPlacementFrom(const Transform& other);

private:
    Vector3 localPosition_{};
    Vector3 localScale_ = Vector3::one();
    Vector3 localEulerAngles_{};
};

}  // namespace engine
