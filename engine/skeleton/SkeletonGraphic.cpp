#include "engine/skeleton/SkeletonGraphic.h"

#include <algorithm>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Time.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"

namespace engine {

SkeletonGraphic::SkeletonGraphic() = default;
SkeletonGraphic::~SkeletonGraphic() = default;

void SkeletonGraphic::SetSkeletonDataAsset(std::shared_ptr<SkeletonDataAsset> asset) {
    asset_ = std::move(asset);
    skeletonDataAssetName = asset_ ? asset_->GetName() : std::string();
    skeleton_.reset();
    state_.reset();
    // On a live object the skeleton is there at once (scripts set the asset after adding the
    // component, whose Awake found none).
    if (asset_ && gameObject()) Initialize(true);
    SetVerticesDirty();
}

bool SkeletonGraphic::Initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return true;
    if (!asset_ && !skeletonDataAssetName.empty()) asset_ = SkeletonDataAsset::Find(skeletonDataAssetName);
    auto data = asset_ ? asset_->GetSkeletonData() : nullptr;
    auto stateData = asset_ ? asset_->GetAnimationStateData() : nullptr;
    if (!data || !stateData) {
        if (!skeletonDataAssetName.empty() || asset_)
            Debug::LogError("SkeletonGraphic: skeleton asset \"" + skeletonDataAssetName + "\" is not usable");
        return false;
    }
    skeleton_ = std::make_shared<spine::Skeleton>(data);
    state_ = std::make_shared<spine::AnimationState>(stateData);
    if (!initialSkinName.empty() && initialSkinName != "default") skeleton_->SetSkin(initialSkinName);
    skeleton_->SetFlipX(initialFlipX);
    skeleton_->SetFlipY(initialFlipY);
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
    Advance(0);
    return true;
}

void SkeletonGraphic::Advance(float delta) {
    if (!skeleton_) return;
    state_->Update(delta * timeScale);
    state_->Apply(*skeleton_);
    skeleton_->Update(delta * timeScale);
    skeleton_->UpdateWorldTransform();
    SetVerticesDirty();
}

const Texture2D* SkeletonGraphic::mainTexture() const {
    const spine::Atlas* atlas = asset_ ? asset_->atlas().get() : nullptr;
    return atlas && !atlas->pages().empty() ? atlas->pages().front().texture.get() : nullptr;
}

void SkeletonGraphic::Awake() { Initialize(); }

void SkeletonGraphic::Update() { Advance(static_cast<float>(Time::deltaTime())); }

void SkeletonGraphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (!skeleton_) return;
    mesh_.Build(*skeleton_, asset_ ? asset_->atlas().get() : nullptr);
    const Color c = color();
    auto scale = [](std::uint8_t v, float k) {
        return static_cast<std::uint8_t>(std::clamp(v * k + 0.5f, 0.0f, 255.0f));
    };
    for (const spine::SkeletonVertex& v : mesh_.vertices())
        vh.AddVert(Vector3(v.x, v.y, 0),
                   Color32(scale(v.color.r, c.r), scale(v.color.g, c.g), scale(v.color.b, c.b), scale(v.color.a, c.a)),
                   Vector2(v.u, v.v));
    const auto& idx = mesh_.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) vh.AddTriangle(idx[i], idx[i + 1], idx[i + 2]);
}

void SkeletonGraphic::Serialize(Value& fields) const {
    Graphic::Serialize(fields);
    fields.Set("skeletonDataAsset", Value(skeletonDataAssetName));
    fields.Set("initialSkinName", Value(initialSkinName));
    fields.Set("startingAnimation", Value(startingAnimation));
    fields.Set("startingLoop", Value(startingLoop));
    fields.Set("timeScale", Value(static_cast<double>(timeScale)));
    fields.Set("initialFlipX", Value(initialFlipX));
    fields.Set("initialFlipY", Value(initialFlipY));
}

void SkeletonGraphic::Deserialize(const Value& fields) {
    Graphic::Deserialize(fields);
    skeletonDataAssetName = fields.GetString("skeletonDataAsset", skeletonDataAssetName);
    initialSkinName = fields.GetString("initialSkinName", initialSkinName);
    startingAnimation = fields.GetString("startingAnimation", startingAnimation);
    startingLoop = fields.GetBool("startingLoop", startingLoop);
    timeScale = static_cast<float>(fields.GetFloat("timeScale", timeScale));
    initialFlipX = fields.GetBool("initialFlipX", initialFlipX);
    initialFlipY = fields.GetBool("initialFlipY", initialFlipY);
}

}  // namespace engine
