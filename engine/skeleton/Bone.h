#pragma once
// engine::spine::Bone: a bone of a skeleton instance: its local pose (what animations set) and
// its world transform, worked out by Skeleton::UpdateWorldTransform from the parent's. The world
// transform is the 2x2 matrix [a b; c d] (columns: the bone's x and y axes) and the position
// (worldX, worldY), in skeleton space: the skeleton's position and flips included.
#include <memory>
#include <vector>

#include "engine/skeleton/BoneData.h"

namespace engine::spine {

class Skeleton;

class Bone : public std::enable_shared_from_this<Bone> {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    const BoneData& data() const { return data_; }
    Skeleton& skeleton() const { return skeleton_; }
    Bone* parent() const { return parent_; }
    const std::vector<Bone*>& children() const { return children_; }

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void SetToSetupPose();
    // From the local pose and the parent's world transform (which must be current).
    void UpdateWorldTransform();

    float WorldRotationX() const;  // degrees of the x axis
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    void LocalToWorld(float localX, float localY, float& outX, float& outY) const;
    void WorldToLocal(float worldX, float worldY, float& outX, float& outY) const;

private:
    friend class Skeleton;
    const BoneData& data_;
    Skeleton& skeleton_;
    Bone* parent_;
    std::vector<Bone*> children_;
    // The model-space transform (before the skeleton's position and flips), which children use.
    float ma_ = 1, mb_ = 0, mc_ = 0, md_ = 1, mx_ = 0, my_ = 0;
};

}  // namespace engine::spine
