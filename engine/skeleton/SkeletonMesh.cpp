/*
 * Turns a posed skeleton into vertex, index and batch lists. Build walks the draw order, has
 * region and mesh attachments write their positions into one scratch buffer, and passes them to
 * AddTriangles, which copies them or cuts them against the active clip. Batch then extends the
 * last draw range or opens a new one. A clipping attachment adds no triangles; it starts a clip
 * that lasts through its end slot.
 */
#include "engine/skeleton/SkeletonMesh.h"

#include <algorithm>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

namespace {

// Two triangles sharing the edge between corners 0 and 2.
constexpr int QUAD_TRIANGLES[6] = {0, 1, 2, 2, 3, 0};

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 128. The clamp comes first
// because casting an out-of-range float is undefined.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color32 Tint(const Color& a, const Color& b, const Color& c) {
    return Color32(Byte(a.r * b.r * c.r), Byte(a.g * b.g * c.g), Byte(a.b * b.b * c.b), Byte(a.a * b.a * c.a));
}

Color32 Dark(const Slot& slot) {
    if (!slot.hasDarkColor) return Color32(0, 0, 0, 255);
    return Color32(Byte(slot.darkColor.r), Byte(slot.darkColor.g), Byte(slot.darkColor.b), 255);
}

// The pointer is borrowed from the atlas page, so batches must not outlive the page's hold on its
// texture.
const Texture2D* PageTexture(const Atlas* atlas, const AtlasRegion* region) {
    if (!atlas || !region || region->page < 0 || static_cast<std::size_t>(region->page) >= atlas->pages().size())
        return nullptr;
    return atlas->pages()[static_cast<std::size_t>(region->page)].texture.get();
}

}  // namespace

void SkeletonMesh::Build(const Skeleton& skeleton, const Atlas* atlas) {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    hasDark_ = false;
    // Closes a clip the last Build left open because its end slot was not in the draw order.
    clipper_.End();
    const SlotData* clipEnd = nullptr;
    for (const Slot* slot : skeleton.drawOrder()) {
        const Attachment* a = slot->attachment();
        // A clipping attachment met while another clip is active is ignored.
        if (a && a->type() == AttachmentType::Clipping && !clipper_.active()) {
            const auto* clip = static_cast<const ClippingAttachment*>(a);
            world_.resize(static_cast<std::size_t>(clip->worldVerticesLength));
            clip->ComputeWorldVertices(*slot, world_.data());
            clipper_.Begin(world_.data(), clip->worldVerticesLength);
            clipEnd = clip->endSlot;
        } else if (a && a->type() == AttachmentType::Region) {
            const auto* r = static_cast<const RegionAttachment*>(a);
            world_.resize(8);
            r->ComputeWorldVertices(slot->bone(), world_.data());
            AddTriangles(world_.data(), r->uvs.data(), 4, QUAD_TRIANGLES, 6,
                         Tint(skeleton.color, slot->color, r->color), Dark(*slot), PageTexture(atlas, r->region),
                         slot->data().blendMode);
        } else if (a && a->type() == AttachmentType::Mesh) {
            const auto* m = static_cast<const MeshAttachment*>(a);
            world_.resize(static_cast<std::size_t>(m->worldVerticesLength));
            m->ComputeWorldVertices(*slot, world_.data());
            // worldVerticesLength counts floats, two per vertex: 8 floats are 4 vertices.
            AddTriangles(world_.data(), m->uvs.data(), m->worldVerticesLength / 2, m->triangles.data(),
                         static_cast<int>(m->triangles.size()), Tint(skeleton.color, slot->color, m->color),
                         Dark(*slot), PageTexture(atlas, m->region), slot->data().blendMode);
        }
        // Tested after the slot has drawn, so the end slot itself is still clipped. It stands
        // outside the branches so that an end slot without an attachment closes the clip too.
        if (clipper_.active() && clipEnd == &slot->data()) clipper_.End();
    }
}

void SkeletonMesh::AddTriangles(const float* world, const float* uvs, int vertexCount, const int* triangles,
                                int triangleIndexCount, Color32 color, Color32 dark, const Texture2D* texture,
                                BlendMode blend) {
    if (color.a == 0) return;
    hasDark_ = hasDark_ || dark.r || dark.g || dark.b;
    // Triangle indices count from 0 within their attachment; with 10 vertices already stored, a
    // quad's become 10, 11, 12, 12, 13, 10.
    const int base = static_cast<int>(vertices_.size());
    if (!clipper_.active()) {
        for (int i = 0; i < vertexCount; ++i)
            vertices_.push_back({world[2 * i], world[2 * i + 1], uvs[2 * i], uvs[2 * i + 1], color, dark});
        for (int i = 0; i < triangleIndexCount; ++i) indices_.push_back(base + triangles[i]);
        Batch(texture, blend, triangleIndexCount);
        return;
    }
    clipped_.clear();
    for (int i = 0; i + 2 < triangleIndexCount; i += 3) {
        float corner[3][4];
        for (int k = 0; k < 3; ++k) {
            const int v = triangles[i + k];
            corner[k][0] = world[2 * v], corner[k][1] = world[2 * v + 1], corner[k][2] = uvs[2 * v],
            corner[k][3] = uvs[2 * v + 1];
        }
        clipper_.ClipTriangle(corner[0], corner[1], corner[2], clipped_);
    }
    // Clipped output is x, y, u, v per vertex with no sharing, so vertices and indices match one
    // to one: 24 floats give 6 of each.
    const int n = static_cast<int>(clipped_.size() / 4);
    for (int i = 0; i < n; ++i) {
        const float* c = &clipped_[static_cast<std::size_t>(i) * 4];
        vertices_.push_back({c[0], c[1], c[2], c[3], color, dark});
        indices_.push_back(base + i);
    }
    Batch(texture, blend, n);
}

void SkeletonMesh::Batch(const Texture2D* texture, BlendMode blend, int indexCount) {
    if (indexCount == 0) return;
    // Only the last batch may grow; joining an earlier one would change the draw order.
    if (!batches_.empty() && batches_.back().texture == texture && batches_.back().blend == blend) {
        batches_.back().indexCount += indexCount;
        return;
    }
    // The indices must already be appended: with 30 stored and 6 of them new, the batch starts at
    // 24.
    batches_.push_back({texture, blend, static_cast<int>(indices_.size()) - indexCount, indexCount});
}

}  // namespace engine::spine
