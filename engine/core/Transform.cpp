/*
 * Works out world placement by walking up the parent chain on each read, with nothing cached, so a
 * change to an ancestor shows at the next call. Hierarchy calls are forwarded to the owning
 * GameObject; without one, a transform acts as a root with no children. Local angles are stored,
 * copied and serialized but take no part in world placement.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

Vector3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPosition_;
    // A parent at (10, 0, 0) with lossy scale (2, 2, 2) puts a child with local position (3, 1, 0)
    // at (16, 2, 0).
    return p->position() + Vector3::Scale(p->lossyScale(), localPosition_);
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    if (!p) {
        localPosition_ = world;
        return;
    }
    Vector3 base = p->position();
    Vector3 s = p->lossyScale();
    // A parent scale of 0 on an axis cannot be inverted: the local coordinate becomes 0 instead of
    // infinity or NaN, and position() then gives the parent's coordinate on that axis.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition_ = {div(world.x - base.x, s.x), div(world.y - base.y, s.y), div(world.z - base.z, s.z)};
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Transform* Transform::parent() const {
    GameObject* go = gameObject();
    GameObject* p = go ? go->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

bool Transform::SetParent(Transform* newParent) {
    GameObject* go = gameObject();
    if (!go) return false;
    return go->SetParent(newParent ? newParent->gameObject() : nullptr);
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
    // Zero angles are left out, as a new Transform already starts with them.
    if (!(localEulerAngles_ == Vector3::zero())) fields.Set("localEulerAngles", Value(localEulerAngles_));
}

void Transform::Deserialize(const Value& fields) {
    // The current value is the fallback, so a field that is absent or not an array leaves the
    // placement as it was.
    localPosition_ = fields.Get("localPosition").AsVector3(localPosition_);
    localScale_ = fields.Get("localScale").AsVector3(localScale_);
    localEulerAngles_ = fields.Get("localEulerAngles").AsVector3(localEulerAngles_);
}

void Transform::CopyPlacementFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localScale_ = other.localScale_;
    localEulerAngles_ = other.localEulerAngles_;
}

}  // namespace engine
