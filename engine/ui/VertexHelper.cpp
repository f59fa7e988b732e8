/*
 * Builds and edits a triangle mesh as a vertex list plus an index list, and converts it to and
 * from a flat stream with one vertex per index. Vertices must be added before the triangles that
 * name them, as AddTriangle checks against the current count.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    vertices_.push_back({position, color, uv0});
}

void VertexHelper::AddVert(const UIVertex& v) { vertices_.push_back(v); }

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
    const int n = currentVertCount();
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) return;
    indices_.insert(indices_.end(), {i0, i1, i2});
}

// Indices are offset by the vertices already present: a second quad starts at 4 and adds (4, 5, 6)
// and (6, 7, 4).
void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    const int start = currentVertCount();
    for (const UIVertex& v : quad) vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int index) const {
    if (index >= 0 && index < currentVertCount()) v = vertices_[index];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int index) {
    if (index >= 0 && index < currentVertCount()) vertices_[index] = v;
}

// Shared vertices are repeated, so a quad's 4 vertices become 6, and feeding the stream back
// leaves a mesh of 6 unshared vertices.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(vertices_[i]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    // An incomplete last triangle is dropped: a stream of 8 vertices keeps 6.
    const std::size_t whole = stream.size() - stream.size() % 3;
    vertices_.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
    indices_.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) indices_.push_back(static_cast<int>(i));
}

}  // namespace engine
