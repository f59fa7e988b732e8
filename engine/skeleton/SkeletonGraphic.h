#pragma once
// engine::SkeletonGraphic: a skeleton in an interface canvas: a Graphic whose mesh is the
// skeleton's triangles in the element's local units (skeleton units, relative to the pivot),
// rebuilt every frame it advances, so the canvas's masks and canvas-group alpha apply as to any
// graphic. A canvas paints one texture and one blend mode per graphic, so the skeleton's
// triangles are cut, in draw order, into runs of one atlas page and one slot blend mode: the
// graphic draws the first run and a "separator" child (SkeletonSubmeshGraphic, made when needed,
// first among its children) draws each later one. Template fields: "skeletonDataAsset",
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

    // The runs of triangles as of the last Advance: texture and blend mode of run i (0 is the
    // graphic's own), and its triangles into vh in the graphic's local units and colour.
    int BatchCount() const { return static_cast<int>(mesh_.batches().size()); }
    const Texture2D* BatchTexture(int i) const;
    PaintBlend BatchBlend(int i) const;
    void FillBatch(int i, VertexHelper& vh) const;

    const Texture2D* mainTexture() const override;
    PaintBlend paintBlend() const override;
    void Awake() override;
    void Update() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    // One separator child per run after the first (made when missing, emptied when unused).
    void SyncSeparators();

    std::shared_ptr<SkeletonDataAsset> asset_;
    std::shared_ptr<spine::Skeleton> skeleton_;
    std::shared_ptr<spine::AnimationState> state_;
    spine::SkeletonMesh mesh_;
};

}  // namespace engine
