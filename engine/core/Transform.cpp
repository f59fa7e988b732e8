/*
 * Keeps local position, rotation and scale as the source values and derives the world matrix and
 * world rotation from them when asked. Local setters mark the object and its descendants dirty,
 * and localToWorldMatrix recomputes what is dirty on the way down to the requested transform.
 * World setters convert their argument through the parent and end in the local setters. The
 * hierarchy itself is held by GameObject, so parent, child and sibling calls go through it and
 * give null, zero or false without one.
 */
#include "engine/core/Transform.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkWorldDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    // The world rotation is built by multiplying these, so each is brought to unit length on
    // entry.
    localRotation_ = Quaternion::Normalize(q);
    MarkWorldDirty();
}

// Iterative, like every walk of the tree: deep hierarchies cost no stack.
void Transform::MarkWorldDirty() {
    // Relies on the rule that everything below a dirty transform is dirty too; repeated changes
    // before the next read then cost one test.
    if (worldDirty_) return;
    std::vector<Transform*> pending{this};
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->worldDirty_) continue;
        t->worldDirty_ = true;
        if (GameObject* go = t->gameObject())
            for (GameObject* child : go->children())
                if (Transform* c = child->transform()) pending.push_back(c);
    }
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (!worldDirty_) return world_;
    // The dirty ancestors, nearest first; then each computed from its clean parent downwards.
    std::vector<const Transform*> chain{this};
    // Stops at the first clean ancestor. For A clean with B and C dirty below it, asking C gives
    // the chain C, B; B is computed from A, then C from B.
    for (const Transform* p = parent(); p && p->worldDirty_; p = p->parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = **it;
        const Matrix4x4 local = Matrix4x4::TRS(t.localPosition_, t.localRotation_, t.localScale_);
        if (const Transform* p = t.parent()) {
            t.world_ = p->world_ * local;
            // Kept as a product of rotations beside the matrix, so that scale does not have to be
            // separated from it later.
            t.worldRotation_ = Quaternion::Normalize(p->worldRotation_ * t.localRotation_);
        } else {
            t.world_ = local;
            t.worldRotation_ = t.localRotation_;
        }
        t.worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    // A root object's world position is its local one: no matrix needed.
    if (!parent()) return localPosition_;
    return localToWorldMatrix().GetPosition();
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    // Under an unrotated parent at x 10 with scale 2, world x 14 becomes local x 2.
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    // Called for its effect: it brings worldRotation_ up to date.
    localToWorldMatrix();
    return worldRotation_;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    // World rotation is parent times local, so the local one is the parent's inverse times world,
    // in that order.
    SetLocalRotation(p ? Quaternion::Inverse(p->rotation()) * world : world);
}

Vector3 Transform::lossyScale() const {
    // The world matrix with the world rotation taken out; its diagonal is the scale.
    const Matrix4x4& m = localToWorldMatrix();
    const Quaternion inverse = Quaternion::Inverse(rotation());
    // Off-diagonal parts are dropped. Scales 2 and 3 without rotation give 6, but a rotated child
    // under an unevenly scaled parent is sheared, and the result is then an approximation.
    return {(inverse * m.GetColumn3(0)).x, (inverse * m.GetColumn3(1)).y, (inverse * m.GetColumn3(2)).z};
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }

void Transform::SetWorld(Vector3 worldPosition, Quaternion worldRotation) {
    SetRotation(worldRotation);
    SetPosition(worldPosition);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Translate(Vector3 translation, const Transform* relativeTo) {
    SetPosition(position() + (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's;
    // swapping the operands swaps the meaning.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * turn);
    else SetRotation(turn * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // The offset from the point is turned, then added back: around the origin, (1, 0, 0) turned
    // 180 degrees about y lands at (-1, 0, 0). The object turns by the same amount.
    SetWorld(point + turn * (position() - point), turn * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (direction.sqrMagnitude() == 0) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform* Transform::parent() const {
    GameObject* go = gameObject();
    GameObject* p = go ? go->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go) return false;
    // Read before the parent changes, since all three are computed through the old one.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    if (!go->SetParent(newParent ? newParent->gameObject() : nullptr)) return false;
    // Otherwise the local values stay and the object takes its place relative to the new parent.
    if (worldPositionStays) {
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 6 under a parent of scale 2 gives local 3; a parent scale of 0 gives 0
        // instead of a division by zero.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        SetLocalScale(
            {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y), div(worldScale.z, parentScale.z)});
        SetWorld(worldPosition, worldRotation);
    }
    return true;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    // The walk starts at the object itself, so a transform counts as its own child.
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    // Takes the last child each time. If a detach is refused the count would not fall, and the
    // break prevents an endless loop.
    while (childCount() > 0)
        if (!GetChild(childCount() - 1)->SetParent(nullptr, true)) break;
}

std::size_t Transform::childCount() const {
    GameObject* go = gameObject();
    return go ? go->childCount() : 0;
}

Transform* Transform::GetChild(std::size_t index) const {
    GameObject* go = gameObject();
    GameObject* c = go ? go->GetChild(index) : nullptr;
    return c ? c->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* go = gameObject();
    GameObject* c = go ? go->FindChild(path) : nullptr;
    return c ? c->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    return go ? go->GetSiblingIndex() : 0;
}

void Transform::SetSiblingIndex(int index) {
    if (GameObject* go = gameObject()) go->SetSiblingIndex(index);
}

void Transform::Serialize(Value& fields) const {
    fields.Set("localPosition", Value(localPosition_));
    fields.Set("localScale", Value(localScale_));
    // Identity is left out, and Deserialize keeps the current rotation when the field is absent.
    if (!(localRotation_ == Quaternion::identity())) fields.Set("localEulerAngles", Value(localEulerAngles()));
}

void Transform::Deserialize(const Value& fields) {
    localPosition_ = fields.Get("localPosition").AsVector3(localPosition_);
    localScale_ = fields.Get("localScale").AsVector3(localScale_);
    if (fields.Has("localEulerAngles"))
        localRotation_ = Quaternion::Euler(fields.Get("localEulerAngles").AsVector3(Vector3::zero()));
    worldDirty_ = false;  // so the marking reaches the children
    MarkWorldDirty();
}

void Transform::CopyPlacementFrom(const Transform& other) {
    // Only local values are copied, so under a different parent the world placement differs.
    localPosition_ = other.localPosition_;
    localScale_ = other.localScale_;
    localRotation_ = other.localRotation_;
    // MarkWorldDirty returns at once on a dirty transform; clearing the flag makes it visit the
    // children.
    worldDirty_ = false;
    MarkWorldDirty();
}

}  // namespace engine
