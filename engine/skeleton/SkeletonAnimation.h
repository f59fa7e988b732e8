#pragma once
// engine::SkeletonAnimation: a skeleton in the world: the renderer component that owns a Skeleton
// and its AnimationState, advances them every frame (Update: state by the scaled delta x
// timeScale, applied, world transforms) and paints the skeleton through the world pass: slots in
// draw order with their blend modes, cut by clipping attachments, in skeleton units = the
// object's local units, tinted by the material colour. With tintBlack, slots with a dark colour
// paint two-colour tinted (a texel's colour goes from the dark colour at black to the light colour
// at white); without it dark colours are ignored. Template fields: "skeletonDataAsset" (an asset
// name), "initialSkinName", "animationName", "loop", "timeScale", "initialFlipX", "initialFlipY",
// "tintBlack", "materials". Main thread only.
#include <memory>
#include <string>

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace engine {

namespace spine {
class AnimationState;
class Skeleton;
}  // namespace spine

class SkeletonDataAsset;

class SkeletonAnimation : public Renderer {
    ENGINE_TYPE(SkeletonAnimation, Renderer)
public:
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    std::string skeletonDataAssetName;
    std::string initialSkinName;
    std::string animationName;
    bool loop = true;
    float timeScale = 1;
    bool initialFlipX = false, initialFlipY = false;
    bool tintBlack = false;

    const std::shared_ptr<SkeletonDataAsset>& skeletonDataAsset() const { return asset_; }
    void SetSkeletonDataAsset(std::shared_ptr<SkeletonDataAsset> asset);
    // Builds the skeleton and state from the asset (again: the pose starts over). False, logged,
    // without a usable asset.
    bool Initialize(bool overwrite = false);
    bool valid() const { return skeleton_ != nullptr; }

    spine::Skeleton* skeleton() const { return skeleton_.get(); }
    spine::AnimationState* state() const { return state_.get(); }
    const std::shared_ptr<spine::Skeleton>& skeletonShared() const { return skeleton_; }
    const std::shared_ptr<spine::AnimationState>& stateShared() const { return state_; }
    // The animation playing on track 0 (setting it plays it, looping as `loop` says).
    std::string AnimationName() const;
    void SetAnimationName(const std::string& name);

    // One step: the state advances by delta, poses the skeleton, world transforms follow.
    void Advance(float delta);
    // The triangles as of the last Advance (built on demand).
    const spine::SkeletonMesh& mesh();

    void Awake() override;
    void Update() override;
    const Mesh* RenderMesh() const override { return nullptr; }
    bool PaintsItself() const override { return skeleton_ != nullptr; }
    void Paint(const Camera& camera, Painter& painter) override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    std::shared_ptr<SkeletonDataAsset> asset_;
    std::shared_ptr<spine::Skeleton> skeleton_;
    std::shared_ptr<spine::AnimationState> state_;
    spine::SkeletonMesh mesh_;
    std::vector<PaintVertex> paint_;
    std::vector<Color32> dark_;
};

}  // namespace engine
