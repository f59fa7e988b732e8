#pragma once
// engine::BoneFollower: keeps its object on a bone of a skeleton: a SkeletonAnimation in the world
// or a SkeletonGraphic in a canvas (the follower then being an interface element). Every
// LateUpdate (after the skeletons advanced in Update) it puts its object at the bone's position
// through the skeleton object's transform, and, when asked, turns it by the bone's world
// rotation and mirrors its scale with the skeleton's flips. Template fields: "skeletonRenderer"
// (the path of the skeleton's object from the scene root, or "" for this object), "boneName",
// "followBoneRotation", "followZPosition", "followSkeletonFlip". Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

namespace spine {
class Bone;
class Skeleton;
}  // namespace spine

class BoneFollower : public Component {
    ENGINE_TYPE(BoneFollower, Component)
public:
    std::string boneName;
    bool followBoneRotation = true;
    bool followZPosition = true;
    bool followSkeletonFlip = true;

    // The component holding the skeleton (a SkeletonAnimation or SkeletonGraphic).
    Component* skeletonRenderer() const { return target_.Get(); }
    void SetSkeletonRenderer(Component* renderer);
    bool SetBone(const std::string& name);
    spine::Bone* bone() const;
    bool valid() const { return bone() != nullptr; }

    // Moves the object now.
    void Follow();
    void LateUpdate() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    spine::Skeleton* SkeletonOf() const;
    Ref<Component> target_;
    std::string targetPath_;
    Vector3 baseScale_{1, 1, 1};
    bool scaleKnown_ = false;
};

}  // namespace engine
