#pragma once
// engine::VertexHelper: the mesh of one graphic while it is built and modified: vertices and
// triangle indices. Graphics add four vertices per quad, in the order lower-left, upper-left,
// upper-right, lower-right, and the two triangles (0, 1, 2) and (2, 3, 0). The triangle stream
// (GetUIVertexStream) is one vertex per index, so six per quad: quad vertex 0, 1, 2, 2, 3, 0.
// Mesh modifiers (IMeshModifier) read and change it through these calls.
#include <array>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace engine {

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(const UIVertex& v);
    // Indices out of range are refused (the triangle is dropped) so the painter never reads
    // past the vertices.
    void AddTriangle(int i0, int i1, int i2);
    // Four vertices and the quad's two triangles.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);

    // Out of range: PopulateUIVertex leaves v as it is, SetUIVertex does nothing.
    void PopulateUIVertex(UIVertex& v, int index) const;
    void SetUIVertex(const UIVertex& v, int index);

    // One vertex per index, in index order.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Replaces the mesh with a triangle stream: every three vertices one triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
