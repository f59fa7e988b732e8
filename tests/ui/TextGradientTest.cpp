/*
 * Checks how the gradient recolours vertices by their height in the mesh. A helper graphic emits
 * quads at chosen heights in one fixed colour, and a gradient sits on the same object. Marking the
 * graphic dirty and reading its mesh gives the recoloured vertices. The tests vary the centre and
 * the end colours, then try a mesh with no height at all.
 */
#include "ui/TextGradient.h"

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/VertexHelper.h"
#include "tests/ui/TouchFixture.h"

namespace {

using engine::Color32;

// One quad per given height: its lower and upper vertices both at that height, so every vertex
// height of the table is present; the first and last heights are the mesh's ends.
class RowsGraphic : public engine::Graphic {
    ENGINE_TYPE(RowsGraphic, engine::Graphic)
public:
    // Read when the mesh is rebuilt, so set it before marking the graphic dirty.
    std::vector<float> heights;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        vh.Clear();
        for (float y : heights) {
            const int first = vh.currentVertCount();
            // The starting colour appears in none of the expected lists, so a vertex that the
            // gradient passed over would fail its comparison.
            for (float x : {0.0f, 0.0f, 1.0f, 1.0f}) vh.AddVert({x, y, 0}, {9, 9, 9, 9}, {x, 0});
            vh.AddTriangle(first, first + 1, first + 2);
            vh.AddTriangle(first + 2, first + 3, first);
        }
    }
};

class TextGradientTest : public TouchFixture {};

TEST_F(TextGradientTest, ColoursAlongTheHeight) {
    struct Case {
        const char* name;
        float center;
        Color32 bottom, top;
        std::vector<Color32> want;  // at t = 0, 0.125, 0.25, 0.5, 0.625, 1
    };
    const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const Color32 redOpaque{255, 0, 0, 255}, blueClear{0, 0, 255, 0};
    // The wanted values put the halfway mix at the centre, run straight to each end colour and
    // drop fractions. With centre 0.25, t = 0.5 lies a third of the way from the centre to the
    // top: 127 + 128 / 3 = 169.67, giving 169. At t = 0.125, halfway up to the centre, 127 / 2 =
    // 63.5 gives 63.
    const Case cases[] = {
        {"defaults",
         0.5f,
         black,
         white,
         {black, {31, 31, 31, 255}, {63, 63, 63, 255}, {127, 127, 127, 255}, {159, 159, 159, 255}, white}},
        {"centre a quarter up",
         0.25f,
         black,
         white,
         {black, {63, 63, 63, 255}, {127, 127, 127, 255}, {169, 169, 169, 255}, {191, 191, 191, 255}, white}},
        {"centre 0 is the bottom colour", 0, black, white, {black, black, black, black, black, black}},
        {"centre 1 is the top colour", 1, black, white, {white, white, white, white, white, white}},
        {"alpha too, and channels running down",
         0.5f,
         blueClear,
         redOpaque,
         {blueClear, {31, 0, 223, 31}, {63, 0, 191, 63}, {127, 0, 127, 127}, {159, 0, 95, 159}, redOpaque}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = Element("Rows", {0, 0, 10, 10}, false);
        auto* rows = go->AddComponent<RowsGraphic>();
        // Divided by the full height of 8 these give t = 0, 0.125, 0.25, 0.5, 0.625 and 1, in the
        // order of the want list.
        rows->heights = {0, 1, 2, 4, 5, 8};
        auto* gradient = go->AddComponent<TextGradient>();
        gradient->center = c.center;
        gradient->bottomColor = c.bottom;
        gradient->topColor = c.top;
        rows->SetVerticesDirty();
        const engine::VertexHelper& mesh = rows->mesh();
        ASSERT_EQ(mesh.currentVertCount(), 24);
        for (int quad = 0; quad < 6; ++quad)
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(quad);
                EXPECT_EQ(mesh.vertices()[quad * 4 + corner].color, c.want[quad]);
            }
        // Positions and uvs stay.
        EXPECT_EQ(mesh.vertices()[23].position, engine::Vector3(1, 8, 0));
        EXPECT_EQ(mesh.vertices()[23].uv0, engine::Vector2(1, 0));
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(TextGradientTest, AFlatMeshTakesTheBottomColour) {
    auto* go = Element("Flat", {0, 0, 10, 10}, false);
    auto* rows = go->AddComponent<RowsGraphic>();
    // Both rows at 3 leave a height of zero, so no position along it can be computed by division.
    // The vertices must then count as the bottom, black by default.
    rows->heights = {3, 3};
    go->AddComponent<TextGradient>();
    rows->SetVerticesDirty();
    for (const auto& v : rows->mesh().vertices()) EXPECT_EQ(v.color, Color32(0, 0, 0, 255));
}

}  // namespace
