/*
 * Carries attachment geometry from bone space to skeleton space with the bones' world matrices,
 * which must be current. Regions and meshes also derive data from their fields and atlas region,
 * so UpdateOffsets or UpdateUVs must run again after those change.
 */
#include "engine/skeleton/Attachment.h"

#include <cmath>
#include <numbers>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
}

void VertexAttachment::ComputeWorldVertices(const Slot& slot, float* out) const {
    const std::vector<float>& deform = slot.deform;
    // A deform of any other length is ignored and the vertices are used as they are.
    const bool deformed = static_cast<int>(deform.size()) == DeformLength();
    if (!weighted()) {
        const Bone& bone = slot.bone();
        for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
            const float x = vertices[i] + (deformed ? deform[i] : 0),
                        y = vertices[i + 1] + (deformed ? deform[i + 1] : 0);
            bone.LocalToWorld(x, y, out[i], out[i + 1]);
        }
        return;
    }
    const auto& skeletonBones = slot.skeleton().bones();
    // v walks bones, w vertices (3 per influence), f the deform (2 per influence) and o the
    // output. With bones {2, 0, 3, 1, 0}, the first vertex blends bones 0 and 3 and the second
    // follows bone 0 alone.
    std::size_t v = 0, w = 0, f = 0, o = 0;
    while (v < bones.size()) {
        const int n = bones[v++];
        float wx = 0, wy = 0;
        for (int j = 0; j < n && v < bones.size() && w + 2 < vertices.size(); ++j, w += 3, f += 2) {
            const Bone& bone = *skeletonBones[static_cast<std::size_t>(bones[v++])];
            const float x = vertices[w] + (deformed ? deform[f] : 0),
                        y = vertices[w + 1] + (deformed ? deform[f + 1] : 0);
            const float weight = vertices[w + 2];
            // Weights are used as given, not normalised, so they must add up to 1 for a vertex to
            // keep its place.
            wx += (bone.a * x + bone.b * y + bone.worldX) * weight;
            wy += (bone.c * x + bone.d * y + bone.worldY) * weight;
        }
        out[o++] = wx;
        out[o++] = wy;
    }
}

void RegionAttachment::UpdateOffsets() {
    // The rectangle is scaled about its centre, then rotated, then moved by x, y.
    const float hw = width * 0.5f * scaleX, hh = height * 0.5f * scaleY;
    const float cs = std::cos(rotation * DEG), sn = std::sin(rotation * DEG);
    const float corners[8] = {-hw, -hh, -hw, hh, hw, hh, hw, -hh};
    for (int i = 0; i < 8; i += 2) {
        offsets[static_cast<std::size_t>(i)] = corners[i] * cs - corners[i + 1] * sn + x;
        offsets[static_cast<std::size_t>(i) + 1] = corners[i] * sn + corners[i + 1] * cs + y;
    }
    // Same corner order as offsets. Without a region the previous uvs stay.
    if (region) uvs = {region->u, region->v, region->u, region->v2, region->u2, region->v2, region->u2, region->v};
}

void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const {
    for (std::size_t i = 0; i < 8; i += 2) bone.LocalToWorld(offsets[i], offsets[i + 1], out[i], out[i + 1]);
}

void MeshAttachment::UpdateUVs() {
    uvs.resize(regionUVs.size());
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        // Turns v around before mapping: 0.25 down from the region's top is 0.75 up from its
        // bottom.
        const float ru = regionUVs[i], rv = 1 - regionUVs[i + 1];
        uvs[i] = region ? region->U(ru) : ru;
        uvs[i + 1] = region ? region->V(rv) : rv;
    }
}

void PointAttachment::ComputeWorldPosition(const Bone& bone, float& worldX, float& worldY) const {
    bone.LocalToWorld(x, y, worldX, worldY);
}

float PointAttachment::ComputeWorldRotation(const Bone& bone) const {
    const float cs = std::cos(rotation * DEG), sn = std::sin(rotation * DEG);
    // Only the 2x2 part turns the direction, as position has no bearing on an angle. The result
    // lies in -180..180.
    return std::atan2(bone.c * cs + bone.d * sn, bone.a * cs + bone.b * sn) / DEG;
}

}  // namespace engine::spine
