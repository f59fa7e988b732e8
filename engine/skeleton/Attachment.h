#pragma once
// engine::spine attachments: what a slot shows or marks. Regions are textured rectangles placed in
// their bone's space; meshes are textured triangles whose vertices sit in their bone's space or,
// weighted, are bound to several bones each with a weight; bounding boxes and clipping
// attachments are polygons (clipping cuts the slots from its own up to its end slot in draw
// order); points are a position and a rotation. World vertices are skeleton space (the
// skeleton's own position and flips included), two floats each.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/skeleton/SkeletonTypes.h"

namespace engine::spine {

class Bone;
class Slot;
struct AtlasRegion;
struct SlotData;

class Attachment : public std::enable_shared_from_this<Attachment> {
public:
    explicit Attachment(std::string attachmentName) : name(std::move(attachmentName)) {}
    virtual ~Attachment() = default;
    virtual AttachmentType type() const = 0;
    std::string name;
};

// Polygon vertices in one of two layouts. Unweighted (bones empty): x, y per vertex in the
// slot's bone space. Weighted: bones holds, per vertex, the number of bones n and then n bone
// indices; vertices holds, per bone of each vertex, x, y in that bone's space and the weight.
// A slot's deform (from deform timelines) adds offsets: two per vertex unweighted, two per
// bone influence weighted.
class VertexAttachment : public Attachment {
public:
    using Attachment::Attachment;
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // 2 x the vertex count

    bool weighted() const { return !bones.empty(); }
    // Length of a deform array for this attachment.
    int DeformLength() const {
        return weighted() ? static_cast<int>(vertices.size() / 3 * 2) : static_cast<int>(vertices.size());
    }
    // worldVerticesLength floats into out.
    void ComputeWorldVertices(const Slot& slot, float* out) const;
};

class RegionAttachment : public Attachment {
public:
    using Attachment::Attachment;
    AttachmentType type() const override { return AttachmentType::Region; }
    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    Color color = Color::white();
    const AtlasRegion* region = nullptr;
    std::array<float, 8> offsets{};  // corners in bone space: lower-left, upper-left, upper-right, lower-right
    std::array<float, 8> uvs{0, 0, 0, 1, 1, 1, 1, 0};

    // Works out offsets and uvs from the fields and the region.
    void UpdateOffsets();
    void ComputeWorldVertices(const Bone& bone, float* out) const;
};

class MeshAttachment : public VertexAttachment {
public:
    using VertexAttachment::VertexAttachment;
    AttachmentType type() const override { return AttachmentType::Mesh; }
    std::string path;
    Color color = Color::white();
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs;  // 0..1 across the region, v down from its top like the image
    std::vector<float> uvs;        // texture coordinates, v up
    std::vector<int> triangles;
    int hullLength = 0;

    void UpdateUVs();
};

class BoundingBoxAttachment : public VertexAttachment {
public:
    using VertexAttachment::VertexAttachment;
    AttachmentType type() const override { return AttachmentType::BoundingBox; }
};

class ClippingAttachment : public VertexAttachment {
public:
    using VertexAttachment::VertexAttachment;
    AttachmentType type() const override { return AttachmentType::Clipping; }
    SlotData* endSlot = nullptr;  // null: clips to the end of the draw order
};

class PointAttachment : public Attachment {
public:
    using Attachment::Attachment;
    AttachmentType type() const override { return AttachmentType::Point; }
    float x = 0, y = 0, rotation = 0;
    // Skeleton-space position and rotation (degrees) on the bone.
    void ComputeWorldPosition(const Bone& bone, float& worldX, float& worldY) const;
    float ComputeWorldRotation(const Bone& bone) const;
};

}  // namespace engine::spine
