/*
 * Connects a skeleton and its animation state to an object's life and to the painter. Initialize
 * finds the asset, has SkeletonInstance::Make fill skeleton_ and state_, and takes a zero step so
 * there is a pose before the first Update. After that Update advances the pose, and Paint rebuilds
 * the mesh from it, maps it to the screen and hands it over batch by batch. A null skeleton_ means
 * there is nothing to advance or paint.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/runtime/Time.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonInstance.h"

namespace engine {

namespace {

// The cast goes by number, so both enums must give the same value to the same blend mode; a mode
// added to one has to be added at the same value to the other.
PaintBlend ToPaint(spine::BlendMode b) { return static_cast<PaintBlend>(static_cast<int>(b)); }

// Adding 0.5 rounds to nearest: 255 at 0.5 gives 128. The clamp comes before the cast because a
// float outside the byte's range has no defined conversion: 200 at 2 becomes 255.
std::uint8_t Scale(std::uint8_t v, float k) {
    return static_cast<std::uint8_t>(std::clamp(v * k + 0.5f, 0.0f, 255.0f));
}

}  // namespace

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonDataAsset(std::shared_ptr<SkeletonDataAsset> asset) {
    asset_ = std::move(asset);
    // The name follows the asset, so Serialize writes the current one and a null asset leaves no
    // old name for Initialize to look up.
    skeletonDataAssetName = asset_ ? asset_->GetName() : std::string();
    skeleton_.reset();
    state_.reset();
    // On a live object the skeleton is there at once (scripts set the asset after adding the
    // component, whose Awake found none).
    if (asset_ && gameObject()) Initialize(true);
}

bool SkeletonAnimation::Initialize(bool overwrite) {
    // Awake comes through here without overwrite, so a skeleton built earlier keeps its pose.
    if (skeleton_ && !overwrite) return true;
    // An asset already held wins over the name; changing only the name field does not replace it.
    if (!asset_ && !skeletonDataAssetName.empty()) asset_ = SkeletonDataAsset::Find(skeletonDataAssetName);
    // The initial fields are read at this moment; later changes to them count only at the next
    // rebuild.
    const SkeletonInstance::Setup setup{initialSkinName, initialFlipX, initialFlipY, animationName, loop};
    if (!SkeletonInstance::Make(asset_.get(), skeletonDataAssetName, "SkeletonAnimation", setup, skeleton_, state_))
        return false;
    Advance(0);
    return true;
}

std::string SkeletonAnimation::AnimationName() const {
    const spine::TrackEntry* e = state_ ? state_->GetCurrent(0) : nullptr;
    return e && e->animation ? e->animation->name() : std::string();
}

void SkeletonAnimation::SetAnimationName(const std::string& name) {
    // Kept even without a state, so that a later Initialize starts with this animation.
    animationName = name;
    if (!state_) return;
    if (name.empty()) {
        // An animation already on track 0 is not restarted by naming it again, and a changed loop
        // flag alone does not reach it.
        state_->ClearTrack(0);
    } else if (AnimationName() != name) {
        state_->SetAnimation(0, name, loop);
    }
}

void SkeletonAnimation::Advance(float delta) {
    if (!skeleton_) return;
    // With timeScale 0.5 a delta of 0.02 advances 0.01; 0 holds the pose. Only skeleton_ is
    // checked above, so state_ must be set and cleared together with it.
    SkeletonInstance::Advance(*skeleton_, *state_, delta * timeScale);
}

const spine::SkeletonMesh& SkeletonAnimation::mesh() {
    // Rebuilt on each call into the same member, so a reference from an earlier call sees the new
    // contents.
    if (skeleton_) mesh_.Build(*skeleton_, asset_ ? asset_->atlas().get() : nullptr);
    return mesh_;
}

void SkeletonAnimation::Awake() { Initialize(); }

void SkeletonAnimation::Update() { Advance(static_cast<float>(Time::deltaTime())); }

void SkeletonAnimation::Paint(const Camera& camera, Painter& painter) {
    Transform* t = transform();
    if (!skeleton_ || !t) return;
    const spine::SkeletonMesh& m = mesh();
    if (m.indices().empty()) return;
    // Skeleton space is the object's x-y plane: one affine map to the screen for the whole mesh.
    const Matrix4x4& toWorld = t->localToWorldMatrix();
    // Three points give the map: the origin and one unit along each axis, less the origin. With o
    // (400, 300), ex (50, 0) and ey (0, 50), vertex (2, 1) lands at (500, 350).
    const Vector3 o = camera.WorldToScreenPoint(toWorld.MultiplyPoint3x4({0, 0, 0}));
    // Depth is judged at the object's origin alone, so the skeleton is painted or dropped as a
    // whole.
    if (o.z < camera.nearClipPlane || o.z > camera.farClipPlane) return;
    const Vector3 ex = camera.WorldToScreenPoint(toWorld.MultiplyPoint3x4({1, 0, 0})) - o;
    const Vector3 ey = camera.WorldToScreenPoint(toWorld.MultiplyPoint3x4({0, 1, 0})) - o;
    const Material* material = sharedMaterial();
    const Color tint = material ? material->color : Color::white();
    const bool tinted = !(tint == Color::white());
    const bool twoColour = tintBlack && m.hasDarkColors();
    paint_.resize(m.vertices().size());
    // dark_ matches paint_ index for index when used and is empty otherwise; both are members so
    // their memory is reused between frames.
    dark_.resize(twoColour ? m.vertices().size() : 0);
    for (std::size_t i = 0; i < paint_.size(); ++i) {
        const spine::SkeletonVertex& v = m.vertices()[i];
        PaintVertex& p = paint_[i];
        p.x = o.x + ex.x * v.x + ey.x * v.y;
        p.y = o.y + ex.y * v.x + ey.y * v.y;
        p.u = v.u, p.v = v.v;
        p.color = tinted ? Color32(Scale(v.color.r, tint.r), Scale(v.color.g, tint.g), Scale(v.color.b, tint.b),
                                   Scale(v.color.a, tint.a))
                         : v.color;
        // The material tints the dark colour as it tints the light one.
        if (twoColour)
            dark_[i] = tinted ? Color32(Scale(v.dark.r, tint.r), Scale(v.dark.g, tint.g), Scale(v.dark.b, tint.b), 255)
                              : v.dark;
    }
    const PaintClip clip = painter.FullClip();
    // Batches share one vertex array and differ in their range of indices, so each call passes all
    // vertices. They must go out in this order for later slots to cover earlier ones.
    for (const spine::SkeletonBatch& b : m.batches())
        painter.DrawTriangles(paint_.data(), paint_.size(), m.indices().data() + b.firstIndex,
                              static_cast<std::size_t>(b.indexCount), b.texture, clip, ToPaint(b.blend),
                              twoColour ? dark_.data() : nullptr);
}

void SkeletonAnimation::Serialize(Value& fields) const {
    Renderer::Serialize(fields);
    fields.Set("skeletonDataAsset", Value(skeletonDataAssetName));
    fields.Set("initialSkinName", Value(initialSkinName));
    fields.Set("animationName", Value(animationName));
    fields.Set("loop", Value(loop));
    fields.Set("timeScale", Value(static_cast<double>(timeScale)));
    fields.Set("initialFlipX", Value(initialFlipX));
    fields.Set("initialFlipY", Value(initialFlipY));
    fields.Set("tintBlack", Value(tintBlack));
}

void SkeletonAnimation::Deserialize(const Value& fields) {
    Renderer::Deserialize(fields);
    // Each current value is its own fallback, so a missing field changes nothing. Only the
    // settings change here; a running skeleton carries on until it is initialized again.
    skeletonDataAssetName = fields.GetString("skeletonDataAsset", skeletonDataAssetName);
    initialSkinName = fields.GetString("initialSkinName", initialSkinName);
    animationName = fields.GetString("animationName", animationName);
    loop = fields.GetBool("loop", loop);
    timeScale = static_cast<float>(fields.GetFloat("timeScale", timeScale));
    initialFlipX = fields.GetBool("initialFlipX", initialFlipX);
    initialFlipY = fields.GetBool("initialFlipY", initialFlipY);
    tintBlack = fields.GetBool("tintBlack", tintBlack);
}

}  // namespace engine
