/*
 * Composes each bone's local pose with its parent's transform and converts points between bone and
 * skeleton space. The result is kept twice: in model space for the children to build on, and with
 * the skeleton's scale and position applied for everyone else. A parent must therefore be updated
 * before its children.
 */
#include "engine/skeleton/Bone.h"

#include <cmath>
#include <numbers>

#include "engine/skeleton/Skeleton.h"

namespace engine::spine {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
}

// The parent stores a plain pointer to this bone, so the bone must stay at its address while the
// parent's list is in use.
Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent) : data_(data), skeleton_(skeleton), parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
    SetToSetupPose();
}

void Bone::SetToSetupPose() {
    x = data_.x, y = data_.y, rotation = data_.rotation;
    scaleX = data_.scaleX, scaleY = data_.scaleY, shearX = data_.shearX, shearY = data_.shearY;
    inherit = data_.inherit;
}

void Bone::UpdateWorldTransform() {
    // shearX turns only the x axis and shearY only the y axis; without shear they stand 90 degrees
    // apart.
    const float rx = (rotation + shearX) * DEG, ry = (rotation + 90 + shearY) * DEG;
    const float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    const float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent_) {
        ma_ = la, mb_ = lb, mc_ = lc, md_ = ld, mx_ = x, my_ = y;
    } else {
        const Bone& p = *parent_;
        // The position goes through the parent's full matrix whatever `inherit` says; the modes
        // below change only the 2x2 part.
        mx_ = p.ma_ * x + p.mb_ * y + p.mx_;
        my_ = p.mc_ * x + p.md_ * y + p.my_;
        // The part of the parent's 2x2 this bone takes, then times its local 2x2.
        float pa = p.ma_, pb = p.mb_, pc = p.mc_, pd = p.md_;
        switch (inherit) {
            case Inherit::Normal: break;
            case Inherit::OnlyTranslation: pa = 1, pb = 0, pc = 0, pd = 1; break;
            case Inherit::NoRotationOrReflection: {
                // Only the lengths of the parent's axes are kept, and being non-negative they
                // carry no mirroring.
                const float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
                pa = sx, pb = 0, pc = 0, pd = sy;
                break;
            }
            case Inherit::NoScale:
            case Inherit::NoScaleOrReflection: {
                // Takes the direction of the parent's x axis and sets y at a right angle to it.
                // For a parent [-2 0; 0 3] the determinant is -6, so NoScale gives [-1 0; 0 1],
                // still mirrored, while NoScaleOrReflection gives [-1 0; 0 -1], a half turn. A
                // zero-length x axis counts as unrotated.
                const float len = std::sqrt(pa * pa + pc * pc);
                const float cs = len > 0 ? pa / len : 1, sn = len > 0 ? pc / len : 0;
                const bool mirrored = inherit == Inherit::NoScale && pa * pd - pb * pc < 0;
                pa = cs, pc = sn;
                pb = mirrored ? sn : -sn, pd = mirrored ? -cs : cs;
                break;
            }
        }
        ma_ = pa * la + pb * lc, mb_ = pa * lb + pb * ld;
        mc_ = pc * la + pd * lc, md_ = pc * lb + pd * ld;
    }
    // Applied last and kept out of the m values; otherwise each level of children would apply the
    // scale and position again.
    const float sx = skeleton_.scaleX, sy = skeleton_.scaleY;
    a = ma_ * sx, b = mb_ * sx, c = mc_ * sy, d = md_ * sy;
    worldX = mx_ * sx + skeleton_.x;
    worldY = my_ * sy + skeleton_.y;
}

float Bone::WorldRotationX() const { return std::atan2(c, a) / DEG; }
float Bone::WorldRotationY() const { return std::atan2(d, b) / DEG; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::LocalToWorld(float localX, float localY, float& outX, float& outY) const {
    outX = a * localX + b * localY + worldX;
    outY = c * localX + d * localY + worldY;
}

// Inverts LocalToWorld. A matrix squashed to zero area has no inverse, and the answer is then (0,
// 0).
void Bone::WorldToLocal(float wx, float wy, float& outX, float& outY) const {
    const float det = a * d - b * c;
    const float inv = det != 0 ? 1 / det : 0;
    const float dx = wx - worldX, dy = wy - worldY;
    outX = (dx * d - dy * b) * inv;
    outY = (dy * a - dx * c) * inv;
}

}  // namespace engine::spine
