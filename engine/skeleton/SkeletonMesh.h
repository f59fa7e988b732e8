#pragma once
// engine::spine::SkeletonMesh: the triangles a skeleton shows now, in skeleton space: every slot
// in draw order with a region or mesh attachment, coloured by skeleton x slot x attachment
// colour, cut by the active clipping attachment, in batches of one texture and one blend mode.
// Each vertex also carries its slot's dark colour (black for slots without one), for renderers
// that tint black.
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
    Color32 dark{};  // the slot's dark colour (two-colour tinting); black: none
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
    // Whether some vertex has a dark colour other than black.
    bool hasDarkColors() const { return hasDark_; }

private:
    void AddTriangles(const float* world, const float* uvs, int vertexCount, const int* triangles,
                      int triangleIndexCount, Color32 color, Color32 dark, const Texture2D* texture, BlendMode blend);
    void Batch(const Texture2D* texture, BlendMode blend, int indexCount);

    std::vector<SkeletonVertex> vertices_;
    std::vector<int> indices_;
    std::vector<SkeletonBatch> batches_;
    std::vector<float> world_, clipped_;
    SkeletonClipper clipper_;
    bool hasDark_ = false;
};

}  // namespace engine::spine
