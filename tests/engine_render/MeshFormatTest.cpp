// The JSON mesh format: what it reads (a table of valid and broken documents), what it writes
// back, mesh assets from bundle bytes, and a two-bone skinned quad built from a template whose
// renderer names its mesh and bones and is then bent by moving a bone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshFormat.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// Two rows of two vertices on two bones (1 unit apart along y), bound where the bones stand.
const char* kStrip = R"({
  "vertices": [[-1, 0, 0], [1, 0, 0], [-1, 2, 0], [1, 2, 0]],
  "uv": [[0, 0], [1, 0], [0, 1], [1, 1]],
  "colors": [[1, 0, 0], [1, 0, 0, 1], [0, 1, 0, 0.5], [0, 1, 0, 1]],
  "triangles": [0, 1, 3, 0, 3, 2],
  "boneWeights": [[0, 1], {"bones": [0], "weights": [1]}, [0, 0.25, 1, 0.75], {"bones": [1], "weights": [1]}],
  "bindposes": [[1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1],
                {"inverseOf": {"position": [0, 2, 0]}}]})";

// Parses the strip, checks a sample of each array, then writes the mesh out and parses that text
// again. The second parse ties reader and writer together: a change to only one of them shows up
// as differing arrays. Parse yields a mesh that tests false on failure and puts the reason in
// error.
TEST(MeshFormatTest, ReadsEveryMember) {
    std::string error;
    auto mesh = MeshFormat::Parse("Strip", kStrip, error);
    // ASSERT rather than EXPECT, because the following lines dereference the mesh.
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->vertices.size(), 4u);
    EXPECT_EQ(mesh->uv[3], Vector2(1, 1));
    EXPECT_FLOAT_EQ(mesh->colors[0].a, 1);  // three numbers: opaque
    EXPECT_FLOAT_EQ(mesh->colors[2].a, 0.5f);
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 3, 0, 3, 2}));
    // Vertex 2 uses the flat form, bone and weight in turn: [0, 0.25, 1, 0.75] is bone 0 at a
    // quarter and bone 1 at three quarters. Other vertices use the form with separate bones and
    // weights lists.
    EXPECT_EQ(mesh->boneWeights[2].boneIndex1, 1);
    EXPECT_FLOAT_EQ(mesh->boneWeights[2].weight0, 0.25f);
    EXPECT_FLOAT_EQ(mesh->boneWeights[2].weight1, 0.75f);
    // One bind pose is given as sixteen numbers and the other as the placement to invert; both end
    // up as plain matrices.
    ASSERT_EQ(mesh->bindposes.size(), 2u);
    EXPECT_EQ(mesh->bindposes[0], Matrix4x4::identity());
    EXPECT_NEAR(mesh->bindposes[1].MultiplyPoint3x4({0, 2, 0}).y, 0, 1e-6f);  // the inverse of (0, 2, 0)
    // Written and read again: the same arrays.
    auto again = MeshFormat::Parse("Again", MeshFormat::Write(*mesh), error);
    ASSERT_TRUE(again) << error;
    // These comparisons are exact, so the written text has to carry enough digits to restore the
    // same floats.
    EXPECT_EQ(again->vertices, mesh->vertices);
    EXPECT_EQ(again->triangles, mesh->triangles);
    // The pose first given through inverseOf must also survive, even though the mesh holds only
    // the resulting matrix.
    EXPECT_EQ(again->bindposes, mesh->bindposes);
    EXPECT_FLOAT_EQ(again->boneWeights[2].weight1, 0.75f);
    EXPECT_EQ(again->boneWeights[2].boneIndex1, 1);
    // Row by row: the translation is the last column.
    auto moved = MeshFormat::Parse("M", R"({"bindposes": [[1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1]]})", error);
    ASSERT_TRUE(moved) << error;
    EXPECT_EQ(moved->bindposes[0].GetPosition(), Vector3(5, 6, 7));
}

// Feeds the parser one faulty document after another and expects no mesh together with a message
// that names the fault. The messages are matched by fragment, so rewording one in the parser can
// break a row here.
TEST(MeshFormatTest, RefusesBrokenDocumentsWithTheReason) {
    struct Case {
        const char* json;
        // A part of the expected message, not the whole text.
        const char* reason;
    };
    // Most rows hold a single fault. A triangle index of 1 with one vertex is a valid number that
    // points too far, while -1 and 0.5 are already refused as entries. A weight list of [0, 1, 1]
    // leaves a bone without its weight, and one with five pairs is refused too. 1e39 is valid JSON
    // but larger than a float can hold, which ends near 3.4e38.
    const std::vector<Case> cases = {
        {"[1, 2]", "a mesh is a JSON object"},
        {R"({"vertices": 3})", "'vertices' is not an array"},
        {R"({"vertices": [[0, 0]]})", "'vertices' entry 0"},
        {R"({"vertices": [[0, 0, "x"]]})", "'vertices' entry 0"},
        {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0]})", "not a multiple of 3"},
        {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]})", "outside the vertices"},
        {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, -1]})", "'triangles' entry 2"},
        {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 0.5]})", "'triangles' entry 2"},
        {R"({"vertices": [[0, 0, 0]], "uv": [[0, 0], [1, 1]]})", "'uv' does not have one entry per vertex"},
        {R"({"vertices": [[0, 0, 0]], "colors": [[1, 1]]})", "'colors' entry 0"},
        {R"({"vertices": [[0, 0, 0]], "boneWeights": [[0, 1]]})", "names a bone without a bind pose"},
        {R"({"vertices": [[0, 0, 0]], "boneWeights": [[0, -1]], "bindposes": [{"inverseOf": {}}]})", "negative"},
        {R"({"vertices": [[0, 0, 0]], "boneWeights": [[0, 1, 1]], "bindposes": [{"inverseOf": {}}]})",
         "'boneWeights' entry 0"},
        {R"({"vertices": [[0, 0, 0]], "boneWeights": [[0, 0.2, 1, 0.2, 2, 0.2, 3, 0.2, 4, 0.2]]})",
         "'boneWeights' entry 0"},
        {R"({"vertices": [[0, 0, 0], [0, 0, 0]], "boneWeights": [[0, 1]], "bindposes": [{"inverseOf": {}}]})",
         "'boneWeights' does not have one entry per vertex"},
        {R"({"bindposes": [[1, 0, 0]]})", "'bindposes' entry 0"},
        {R"({"vertices": [[0, 0, 1e39]]})", "'vertices' entry 0"},
        {R"({"bindposes": [{"inverseOf": {"position": [0, 0]}}]})", "'bindposes' entry 0"},
        {R"({"vertices": [)", ""},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a reason left over from an earlier document cannot satisfy this
        // one.
        std::string error;
        EXPECT_FALSE(MeshFormat::Parse("Bad", c.json, error)) << c.json;
        EXPECT_FALSE(error.empty()) << c.json;
        // Prints the document and the actual message, since the row's position alone would not
        // tell which one failed.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

// Surrounds each template test with an engine reset, as instantiated objects live in engine-wide
// state and would otherwise carry over into the next test.
class MeshTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // The templates below name their components by type string, MeshFilter and
        // SkinnedMeshRenderer among them, so the render types are registered before a template is
        // read.
        RegisterRenderTypes();
    }
    // GoogleTest runs this after a failed ASSERT as well, so an aborted test also cleans up.
    void TearDown() override { Engine::Reset(); }
};

// Covers three ways a template can give a mesh: the name of a loaded asset, the name of a built-in
// one, and an inline object. The second half shows what happens when a name or an inline mesh is
// bad.
TEST_F(MeshTemplateTest, MeshAssetsAreFoundByNameFromTemplates) {
    std::string error;
    const std::string json = kStrip;
    // The asset maker takes raw bytes, as read from a bundle, so the JSON text is copied into a
    // byte vector.
    auto asset = AssetTypes::Make("Mesh", "Strip", std::vector<std::uint8_t>(json.begin(), json.end()), error);
    ASSERT_TRUE(asset) << error;
    auto tmpl = ObjectTemplate::FromJson("t", R"({"name": "A", "components": [{"type": "MeshFilter", "mesh": "Strip"}],
        "children": [{"name": "B", "components": [{"type": "MeshFilter", "mesh": "Quad"}]},
                     {"name": "C", "components": [{"type": "MeshFilter", "mesh": {"vertices": [[0, 0, 0]]}}]}]})");
    ASSERT_TRUE(tmpl);
    GameObject* go = Object::Instantiate(*tmpl);
    // Compares with the asset itself: the filter refers to the mesh that was made above, not to a
    // second one with equal contents.
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh, asset);
    EXPECT_EQ(go->transform()->Find("B")->gameObject()->GetComponent<MeshFilter>()->sharedMesh, Mesh::Quad());
    EXPECT_EQ(go->transform()->Find("C")->gameObject()->GetComponent<MeshFilter>()->sharedMesh->vertices.size(), 1u);
    // Starts capturing only after the good template has been built, so the errors found below come
    // from the bad one.
    testsupport::LogCapture log;
    auto bad = ObjectTemplate::FromJson("u", R"({"name": "D", "components": [{"type": "MeshFilter", "mesh": "Nope"},
        {"type": "SkinnedMeshRenderer", "mesh": {"triangles": [0, 1, 2]}}]})");
    // A bad mesh does not reject the template. The objects are still created, the mesh fields stay
    // empty and the cause goes to the log.
    ASSERT_TRUE(bad);
    GameObject* d = Object::Instantiate(*bad);
    EXPECT_FALSE(d->GetComponent<MeshFilter>()->sharedMesh);
    // The inline mesh has triangles but no vertices, so even index 0 is out of range.
    EXPECT_FALSE(d->GetComponent<SkinnedMeshRenderer>()->sharedMesh);
    EXPECT_TRUE(log.HasError("unknown mesh \"Nope\""));
    EXPECT_TRUE(log.HasError("outside the vertices"));
}

// Follows a skinned mesh from template text to deformed vertices: instantiate, let one step
// resolve the bone paths, check the rest pose, move a bone and compute again. The same mesh is
// then serialized and read back.
TEST_F(MeshTemplateTest, TemplateSkinnedQuadFollowsItsBones) {
    // The strip's JSON is spliced in as the inline mesh. Bone paths start at the template's root,
    // not at the Skin object: Armature is a sibling of Skin. High stands at y = 2, matching the
    // inverse bind pose of the strip.
    auto tmpl = ObjectTemplate::FromJson("t", std::string(R"({"name": "Body", "children": [
        {"name": "Armature", "children": [{"name": "Low"}, {"name": "High", "components": [{"type": "Transform", "localPosition": [0, 2, 0]}]}]},
        {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "bones": ["Armature/Low", "Armature/High"],
                                         "rootBone": "Armature", "mesh": )") +
                                                  kStrip + "}]}]}");
    ASSERT_TRUE(tmpl);
    GameObject* body = Object::Instantiate(*tmpl);
    Engine::Step(0.125);  // Start finds the bones
    auto* skin = body->transform()->Find("Skin")->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin && skin->sharedMesh);
    // Guards the index below; an unresolved list would otherwise be read past its end.
    ASSERT_EQ(skin->bones.size(), 2u);
    Transform* high = body->transform()->Find("Armature/High");
    EXPECT_EQ(skin->bones[1].Get(), high);
    EXPECT_EQ(skin->rootBone.Get(), body->transform()->Find("Armature"));
    // At rest each bone stands where it was bound, so its matrix times its bind pose is the
    // identity and the skinned vertices equal the mesh's own.
    std::vector<Vector3> rest = skin->SkinnedVertices();
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(rest[i].y, skin->sharedMesh->vertices[i].y, 1e-5f) << i;
    // Only x changes, by 4, so the high bone now shifts its vertices by (4, 0, 0) in proportion to
    // their weight. Vertex 2 moves 0.75 * 4 = 3, from -1 to 2; vertex 3 moves the full 4, from 1
    // to 5; vertex 0 has no share in it.
    high->SetLocalPosition({4, 2, 0});
    // Computed again from the bones' present positions; the earlier result is a separate vector
    // and keeps the rest pose.
    std::vector<Vector3> bent = skin->SkinnedVertices();
    EXPECT_NEAR(bent[0].x, -1, 1e-5f);      // on the low bone only
    EXPECT_NEAR(bent[2].x, -1 + 3, 1e-5f);  // three quarters on the high bone
    EXPECT_NEAR(bent[3].x, 1 + 4, 1e-5f);
    // Serialized, the mesh goes inline and reads back.
    Value fields = Value::MakeMap();
    skin->Serialize(fields);
    std::string error;
    // Reads the mesh straight from the serialized value, without going through JSON text as Parse
    // does.
    auto back = MeshFormat::FromValue("back", fields.Get("mesh"), error);
    ASSERT_TRUE(back) << error;
    // One entry for each of the strip's four vertices, which shows that the skinning data was
    // stored along with the shape.
    EXPECT_EQ(back->boneWeights.size(), 4u);
}

}  // namespace
