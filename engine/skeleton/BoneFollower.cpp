/*
 * Places its own object on a bone of a skeleton component at every LateUpdate, optionally taking
 * over the bone's rotation and the skeleton's flips. The target is set directly or found by Follow
 * from a saved path, and the bone is looked up by name on each use, so either may become available
 * later.
 */
#include "engine/skeleton/BoneFollower.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/runtime/Debug.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"

namespace engine {

// Clearing the path keeps Follow from going back to the previously named object. If this target is
// null, Follow searches its own object instead.
void BoneFollower::SetSkeletonRenderer(Component* renderer) {
    target_ = Ref<Component>(renderer);
    targetPath_.clear();
}

spine::Skeleton* BoneFollower::SkeletonOf() const {
    Component* c = target_.Get();
    if (auto* a = dynamic_cast<SkeletonAnimation*>(c)) return a->skeleton();
    if (auto* g = dynamic_cast<SkeletonGraphic*>(c)) return g->skeleton();
    return nullptr;
}

// The name is kept even when false is returned. False without a log means there is no skeleton to
// check against yet.
bool BoneFollower::SetBone(const std::string& name) {
    boneName = name;
    spine::Skeleton* s = SkeletonOf();
    if (s && !s->FindBone(name)) {
        Debug::LogError("BoneFollower: the skeleton has no bone \"" + name + "\"");
        return false;
    }
    return s != nullptr;
}

spine::Bone* BoneFollower::bone() const {
    spine::Skeleton* s = SkeletonOf();
    return s ? s->FindBone(boneName) : nullptr;
}

void BoneFollower::Follow() {
    // Runs again on each call until a target is found. An empty path means the component's own
    // object, and a SkeletonAnimation is preferred to a SkeletonGraphic.
    if (!target_.Get() && gameObject()) {
        // A template's path is resolved once the scene is there.
        GameObject* go = targetPath_.empty() ? gameObject() : GameObject::Find(targetPath_);
        if (go) {
            if (auto* a = go->GetComponent<SkeletonAnimation>()) target_ = Ref<Component>(static_cast<Component*>(a));
            else if (auto* g = go->GetComponent<SkeletonGraphic>())
                target_ = Ref<Component>(static_cast<Component*>(g));
        }
    }
    spine::Bone* b = bone();
    Component* target = target_.Get();
    Transform* own = transform();
    if (!b || !target || !own || !target->transform()) return;
    Transform* from = target->transform();
    // The bone's position is in skeleton space, so the target's matrix is still needed to bring it
    // into the scene.
    const Vector3 world = from->localToWorldMatrix().MultiplyPoint3x4({b->worldX, b->worldY, 0});
    own->SetPosition(followZPosition ? world : Vector3(world.x, world.y, own->position().z));
    if (followBoneRotation) {
        // The bone's angle is applied within the target's rotation: a target at 90 degrees about z
        // and a bone at 30 give 120.
        own->SetRotation(from->rotation() * Quaternion::Euler({0, 0, b->WorldRotationX()}));
    }
    if (followSkeletonFlip) {
        // The scale is captured once, the first time flips are followed. Signs are then set from
        // its magnitudes rather than toggled, so repeated calls agree: base (2, 1, 1) with flipX
        // gives (-2, 1, 1) every time. Later changes to the local scale are overwritten.
        if (!scaleKnown_) baseScale_ = own->localScale(), scaleKnown_ = true;
        const spine::Skeleton& s = b->skeleton();
        own->SetLocalScale({std::fabs(baseScale_.x) * (s.flipX() ? -1.0f : 1.0f),
                            std::fabs(baseScale_.y) * (s.flipY() ? -1.0f : 1.0f), baseScale_.z});
    }
}

void BoneFollower::LateUpdate() { Follow(); }

// Only the path is written, so a target given through SetSkeletonRenderer is saved as an empty
// path.
void BoneFollower::Serialize(Value& fields) const {
    fields.Set("skeletonRenderer", Value(targetPath_));
    fields.Set("boneName", Value(boneName));
    fields.Set("followBoneRotation", Value(followBoneRotation));
    fields.Set("followZPosition", Value(followZPosition));
    fields.Set("followSkeletonFlip", Value(followSkeletonFlip));
}

// A field that is absent keeps its present value. The path read here takes effect only while
// target_ is empty.
void BoneFollower::Deserialize(const Value& fields) {
    targetPath_ = fields.GetString("skeletonRenderer", targetPath_);
    boneName = fields.GetString("boneName", boneName);
    followBoneRotation = fields.GetBool("followBoneRotation", followBoneRotation);
    followZPosition = fields.GetBool("followZPosition", followZPosition);
    followSkeletonFlip = fields.GetBool("followSkeletonFlip", followSkeletonFlip);
}

}  // namespace engine
