#pragma once
// engine::SkeletonGraphic: a skeleton in an interface canvas: a Graphic whose mesh is the
// skeleton's triangles in the element's local units (skeleton units, relative to the pivot),
// rebuilt every frame it advances, so the canvas's masks and canvas-group alpha apply as to any
// graphic. Canvases paint one texture per graphic and blend normally: the atlas's first page is
// used and slot blend modes draw as normal here. Template fields: "skeletonDataAsset",
// "initialSkinName", "startingAnimation", "startingLoop", "timeScale", "initialFlipX",
// "initialFlipY", and the graphic's. Main thread only.
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonMesh.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace spine {
class AnimationState;
class Skeleton;
}  // namespace spine

class SkeletonDataAsset;

class SkeletonGraphic : public Graphic {
    ENGINE_TYPE(SkeletonGraphic, Graphic)
public:
    SkeletonGraphic();
    ~SkeletonGraphic() override;

    std::string skeletonDataAssetName;
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;
    bool initialFlipX = false, initialFlipY = false;

    const std::shared_ptr<SkeletonDataAsset>& skeletonDataAsset() const { return asset_; }
    void SetSkeletonDataAsset(std::shared_ptr<SkeletonDataAsset> asset);
    bool Initialize(bool overwrite = false);
    bool valid() const { return skeleton_ != nullptr; }

    spine::Skeleton* skeleton() const { return skeleton_.get(); }
    spine::AnimationState* state() const { return state_.get(); }
    const std::shared_ptr<spine::Skeleton>& skeletonShared() const { return skeleton_; }
    const std::shared_ptr<spine::AnimationState>& stateShared() const { return state_; }

    void Advance(float delta);

    const Texture2D* mainTexture() const override;
    void Awake() override;
    void Update() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<SkeletonDataAsset> asset_;
    std::shared_ptr<spine::Skeleton> skeleton_;
    std::shared_ptr<spine::AnimationState> state_;
    spine::SkeletonMesh mesh_;
};

}  // namespace engine
