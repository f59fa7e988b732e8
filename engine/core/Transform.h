#pragma once
// engine::Transform: placement of a scene object (local position, rotation and scale) and a view
// of its place in the hierarchy, which mirrors the GameObject's parent and children. Every scene
// object has exactly one, as its first component.
//
// World placement composes translation, rotation and scale down the tree: localToWorldMatrix is
// parent.localToWorldMatrix * TRS(local). It is cached per transform and marked dirty when the
// local placement or the parent changes; marking stops at a transform already dirty (a dirty
// transform's descendants are dirty too, since computing one computes its parents first).
// Angles are degrees; Euler angles apply around z, then x, then y. Main thread only.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"

namespace engine {

enum class Space { World = 0, Self = 1 };

class Transform : public Component {
    ENGINE_TYPE(Transform, Component)
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 a) { SetLocalRotation(Quaternion::Euler(a)); }

    // World placement.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 a) { SetRotation(Quaternion::Euler(a)); }
    // The world scale, as far as a rotated, non-uniformly scaled parent lets one be read.
    Vector3 lossyScale() const;
    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    void SetPositionAndRotation(Vector3 position, Quaternion rotation) { SetWorld(position, rotation); }

    // The object's axes in the world.
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void SetRight(Vector3 v) { SetRotation(Quaternion::FromToRotation(Vector3::right(), v)); }
    void SetUp(Vector3 v) { SetRotation(Quaternion::FromToRotation(Vector3::up(), v)); }
    void SetForward(Vector3 v) { SetRotation(Quaternion::LookRotation(v)); }

    // Moves by `translation`, along the object's own axes (Self) or the world's.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    // Along the axes of `relativeTo` (the world's when null).
    void Translate(Vector3 translation, const Transform* relativeTo);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
    // Turns the object about a world axis through a world point (its position and rotation).
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    // Points forward at the target with up as near to worldUp as it can be.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Directions turn with the object; scale does not change them.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    // Vectors turn and scale with the object.
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    Transform* parent() const;
    Transform* root() const;
    // Keeps the local placement.
    bool SetParent(Transform* parent) { return SetParent(parent, false); }
    // worldPositionStays: the local placement changes so the world placement stays.
    bool SetParent(Transform* parent, bool worldPositionStays);
    // True for the transform itself and for its descendants.
    bool IsChildOf(const Transform* parent) const;
    // Moves every child to the scene root, where each keeps its world placement.
    void DetachChildren();
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }

    // Called when the object moves under another parent: the cached world placement of the
    // subtree is stale.
    void MarkWorldDirty();

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

    // Used when a RectTransform replaces a plain Transform.
    void CopyPlacementFrom(const Transform& other);

private:
    void SetWorld(Vector3 position, Quaternion rotation);

    Vector3 localPosition_{};
    Vector3 localScale_ = Vector3::one();
    Quaternion localRotation_{};
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_{};
    mutable bool worldDirty_ = true;
};

}  // namespace engine
