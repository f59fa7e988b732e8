/*
 * Plays a skeleton as a UI graphic: it makes the skeleton and animation state from an asset,
 * advances them each frame and bakes the pose into a mesh split into batches. A graphic paints
 * with one texture and one blend, so this one paints batch 0 and child separators take the later
 * batches. Advance does nothing until Initialize has made a skeleton, and each advance rebuilds
 * the mesh before the separators are matched to it.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"

#include "engine/render/Texture2D.h"
#include "engine/runtime/Time.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonInstance.h"
#include "engine/skeleton/SkeletonSubmeshGraphic.h"

namespace engine {

SkeletonGraphic::SkeletonGraphic() = default;
SkeletonGraphic::~SkeletonGraphic() = default;

void SkeletonGraphic::SetSkeletonDataAsset(std::shared_ptr<SkeletonDataAsset> asset) {
    asset_ = std::move(asset);
    skeletonDataAssetName = asset_ ? asset_->GetName() : std::string();
    // The old skeleton and state came from the former asset, so they go even when the new asset is
    // null; OnPopulateMesh then leaves the mesh empty.
    skeleton_.reset();
    state_.reset();
    // On a live object the skeleton is there at once (scripts set the asset after adding the
    // component, whose Awake found none).
    if (asset_ && gameObject()) Initialize(true);
    SetVerticesDirty();
}

// An asset already set wins over the name. Advancing by 0 builds the first mesh without moving
// time, so there is something to paint before the first Update.
bool SkeletonGraphic::Initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return true;
    if (!asset_ && !skeletonDataAssetName.empty()) asset_ = SkeletonDataAsset::Find(skeletonDataAssetName);
    const SkeletonInstance::Setup setup{initialSkinName, initialFlipX, initialFlipY, startingAnimation, startingLoop};
    if (!SkeletonInstance::Make(asset_.get(), skeletonDataAssetName, "SkeletonGraphic", setup, skeleton_, state_))
        return false;
    Advance(0);
    return true;
}

void SkeletonGraphic::Advance(float delta) {
    if (!skeleton_) return;
    SkeletonInstance::Advance(*skeleton_, *state_, delta * timeScale);
    // The mesh comes from the pose just advanced, and SyncSeparators needs its new batch count, so
    // this order matters.
    mesh_.Build(*skeleton_, asset_ ? asset_->atlas().get() : nullptr);
    SyncSeparators();
    SetVerticesDirty();
}

// Numbers the existing separators from 1 in child order, then creates those still lacking. With 3
// batches and 1 separator, the loop leaves found at 1; 2 < 3 creates "Separator 2" for batch 2,
// and 3 < 3 stops. Surplus separators are kept for when the batch count grows again.
void SkeletonGraphic::SyncSeparators() {
    GameObject* go = gameObject();
    if (!go) return;
    const int runs = BatchCount();
    int found = 0;
    for (std::size_t i = 0; i < go->childCount(); ++i) {
        auto* sep = go->GetChild(i)->GetComponent<SkeletonSubmeshGraphic>();
        if (!sep) continue;
        sep->batchIndex = ++found;  // beyond the runs there are: an empty mesh
        sep->SetVerticesDirty();
    }
    for (; found + 1 < runs; ++found) {
        GameObject* child = GameObject::Create("Separator " + std::to_string(found + 1), go);
        // Its pivot sits on the graphic's, so both share the graphic's local units.
        const RectTransform* own = rectTransform();
        auto* rt = child->AddComponent<RectTransform>();
        const Vector2 pivot = own ? own->pivot() : Vector2(0.5f, 0.5f);
        rt->SetAnchorMin(pivot);
        rt->SetAnchorMax(pivot);
        rt->SetSizeDelta({0, 0});
        // The sibling index is the batch index less one, so batch 2 goes to position 1.
        child->SetSiblingIndex(found);
        child->AddComponent<SkeletonSubmeshGraphic>()->batchIndex = found + 1;
    }
}

const Texture2D* SkeletonGraphic::BatchTexture(int i) const {
    if (i >= 0 && i < BatchCount()) return mesh_.batches()[static_cast<std::size_t>(i)].texture;
    return nullptr;
}

// The cast goes by number, so the skeleton's blend enum and PaintBlend must keep the same values
// for the same modes.
PaintBlend SkeletonGraphic::BatchBlend(int i) const {
    if (i < 0 || i >= BatchCount()) return PaintBlend::Normal;
    return static_cast<PaintBlend>(static_cast<int>(mesh_.batches()[static_cast<std::size_t>(i)].blend));
}

// Copies one batch with its indices rebased to 0, so `vh` must be empty on entry. Indices 8 9 10
// 10 11 8 give lo 8 and hi 11: four vertices, and triangles 0 1 2 and 2 3 0. A batch without
// indices leaves hi below lo and adds nothing.
void SkeletonGraphic::FillBatch(int i, VertexHelper& vh) const {
    if (i < 0 || i >= BatchCount()) return;
    const spine::SkeletonBatch& b = mesh_.batches()[static_cast<std::size_t>(i)];
    const int* idx = mesh_.indices().data() + b.firstIndex;
    // A run's vertices are one stretch of the mesh's.
    int lo = INT_MAX, hi = -1;
    for (int k = 0; k < b.indexCount; ++k) lo = std::min(lo, idx[k]), hi = std::max(hi, idx[k]);
    if (hi < lo) return;
    const Color c = color();
    // Adding 0.5 rounds to the nearest step: 255 * 0.5 + 0.5 gives 128. The clamp comes before the
    // cast because converting a float outside the byte's range is undefined.
    auto scale = [](std::uint8_t v, float k) {
        return static_cast<std::uint8_t>(std::clamp(v * k + 0.5f, 0.0f, 255.0f));
    };
    for (int k = lo; k <= hi; ++k) {
        const spine::SkeletonVertex& v = mesh_.vertices()[static_cast<std::size_t>(k)];
        vh.AddVert(Vector3(v.x, v.y, 0),
                   Color32(scale(v.color.r, c.r), scale(v.color.g, c.g), scale(v.color.b, c.b), scale(v.color.a, c.a)),
                   Vector2(v.u, v.v));
    }
    // The bound k + 2 ignores an incomplete triangle at the end.
    for (int k = 0; k + 2 < b.indexCount; k += 3) vh.AddTriangle(idx[k] - lo, idx[k + 1] - lo, idx[k + 2] - lo);
}

// Before there is a batch, the atlas's first page stands in; without an atlas or pages the result
// is null.
const Texture2D* SkeletonGraphic::mainTexture() const {
    if (BatchCount() > 0) return BatchTexture(0);
    const spine::Atlas* atlas = asset_ ? asset_->atlas().get() : nullptr;
    return atlas && !atlas->pages().empty() ? atlas->pages().front().texture.get() : nullptr;
}

PaintBlend SkeletonGraphic::paintBlend() const { return BatchBlend(0); }

void SkeletonGraphic::Awake() { Initialize(); }

void SkeletonGraphic::Update() { Advance(static_cast<float>(Time::deltaTime())); }

void SkeletonGraphic::OnPopulateMesh(VertexHelper& vh) {
    // FillBatch numbers its triangles from 0, so vertices left from the last fill would be drawn
    // in their place.
    vh.Clear();
    if (skeleton_) FillBatch(0, vh);
}

// The asset is stored by name only; the pose and animation state are not saved.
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

// Each field's current value is its fallback, so a missing key changes nothing. Only the name is
// read here; Initialize looks the asset up if none is set. The keys must match those in Serialize.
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
