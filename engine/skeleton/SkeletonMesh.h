#pragma once
// engine::spine::SkeletonMesh: the triangles a skeleton shows now, in skeleton space: every slot
// in draw order with a region or mesh attachment, coloured by skeleton x slot x attachment
// colour, cut by the active clipping attachment, in batches of one texture and one blend mode.
// Build reuses its storage: once warm it allocates nothing. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/skeleton/SkeletonClipper.h"
#include "engine/skeleton/SkeletonTypes.h"

namespace engine {
class Texture2D;
}

namespace engine::spine {

class Atlas;
class Skeleton;

struct SkeletonVertex {
    float x = 0, y = 0, u = 0, v = 0;
    Color32 color{};
};

struct SkeletonBatch {
    const Texture2D* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
    int firstIndex = 0, indexCount = 0;
};

class SkeletonMesh {
public:
    void Build(const Skeleton& skeleton, const Atlas* atlas);

    const std::vector<SkeletonVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<SkeletonBatch>& batches() const { return batches_; }

private:
    void AddTriangles(const float* world, const float* uvs, int vertexCount, const int* triangles,
                      int triangleIndexCount, Color32 color, const Texture2D* texture, BlendMode blend);
    void Batch(const Texture2D* texture, BlendMode blend, int indexCount);

    std::vector<SkeletonVertex> vertices_;
    std::vector<int> indices_;
    std::vector<SkeletonBatch> batches_;
    std::vector<float> world_, clipped_;
    SkeletonClipper clipper_;
};

}  // namespace engine::spine
