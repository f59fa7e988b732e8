// The reader refuses malformed skeletons with a message naming the place; the atlas reader too.
#include <gtest/gtest.h>

#include <string>

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Skin.h"
#include "tests/engine_skeleton/SkeletonFixture.h"

namespace {

using namespace engine::spine;

// One row of the table below. The name becomes the suffix of the generated test's name, and the
// message need only occur somewhere in the reader's error, so wording around it can change freely.
struct Bad {
    const char* name;
    const char* json;
    const char* message;  // a part of the error
};

// The numbers in the later rows are chosen to break a limit. With one bone, a weighted vertex
// naming bone 5 is out of range. In the short list the second vertex announces one bone, then
// stops after 0, 1, before its y and weight. With two slots, an offset of 5 moves "s" beyond the
// last place. The last deform writes 3 values from offset 4, needing 7 where three unweighted
// vertices hold 6.
const Bad BAD[] = {
    {"not json", "{", "not JSON"},
    {"not an object", "[1]", "not an object"},
    {"no bones", R"({"bones": []})", "at least one bone"},
    {"bone without name", R"({"bones": [{}]})", "\"name\" is missing"},
    {"parent after child", R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}, {"name": "c", "parent": "a"}]})",
     "bone \"b\": parent \"c\""},
    {"two roots", R"({"bones": [{"name": "a"}, {"name": "b"}]})", "only the first bone"},
    {"duplicate bone", R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})", "a second bone"},
    {"number as text", R"({"bones": [{"name": "a", "x": "1"}]})", "\"x\" is not a number"},
    {"huge number", R"({"bones": [{"name": "a", "x": 1e300}]})", "out of range"},
    {"bad inherit", R"({"bones": [{"name": "a", "inherit": "sideways"}]})", "inherit \"sideways\""},
    {"slot on missing bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "bone \"z\""},
    {"bad blend", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "blend": "burn"}]})",
     "blend \"burn\""},
    {"bad colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})", "rrggbbaa"},
    {"skin of missing slot", R"({"bones": [{"name": "a"}], "skins": [{"name": "default", "attachments": {"q": {}}}]})",
     "\"q\" is not a slot"},
    {"unknown attachment type",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"x": {"type": "blob"}}}}]})",
     "type \"blob\""},
    {"triangle index out of range",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,0,1], "triangles": [0,1,3], "vertices": [0,0,1,0,0,1]}}}}]})",
     "triangle index"},
    {"weighted bone out of range",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [1,5,0,0,1, 1,0,1,0,1, 1,0,0,1,1]}}}}]})",
     "bone index out of range"},
    {"weighted vertices cut short",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [1,0,0,0,1, 1,0,1]}}}}]})",
     "end early"},
    {"keys out of order",
     R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
     "not in time order"},
    {"negative time",
     R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})", "negative"},
    {"bad curve",
     R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 0, "curve": [2, 0, 0, 1]}]}}}}})",
     "0..1"},
    {"unknown timeline", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"spin": []}}}}})",
     "not one of rotate"},
    {"animation of missing bone", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"q": {}}}}})",
     "not a bone"},
    {"unknown event", R"({"bones": [{"name": "a"}], "animations": {"x": {"events": [{"time": 0, "name": "boom"}]}}})",
     "\"boom\" is not an event"},
    {"draw order collision",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}, {"name": "t", "bone": "a"}], "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 5}]}]}}})",
     "out of the order"},
    {"deform of a region",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"r": {}}}}], "animations": {"x": {"deform": {"default": {"s": {"r": [{"time": 0}]}}}}}})",
     "not a mesh"},
    {"deform past the vertices",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [0,0,1,0,0,1]}}}}], "animations": {"x": {"deform": {"default": {"s": {"m": [{"time": 0, "offset": 4, "vertices": [1, 2, 3]}]}}}}}})",
     "run past"},
};

// Adds nothing of its own; it exists so that TEST_P can receive a row through GetParam().
class SkeletonJsonBadTest : public ::testing::TestWithParam<Bad> {};

// ReadError already fails the test if the JSON is accepted. The search here then checks that it
// was refused for the intended reason, not because of some other mistake in the row.
TEST_P(SkeletonJsonBadTest, RefusedWithAMessage) {
    const std::string error = skeltest::ReadError(GetParam().json);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// GoogleTest accepts only letters, digits and underscores in these suffixes, so "number as text"
// becomes "number_as_text". Suffixes must also be unique: two rows whose names differ only in
// punctuation or spaces would clash.
INSTANTIATE_TEST_SUITE_P(Cases, SkeletonJsonBadTest, ::testing::ValuesIn(BAD), [](const auto& param) {
    std::string n = param.param.name;
    // The loop takes each character by reference to change it in place. The cast to unsigned char
    // matters because std::isalnum is undefined for negative values other than EOF.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Covers the path from atlas text to region lookup to skeleton reading, then atlases that must be
// refused themselves.
TEST(SkeletonJsonTest, AtlasRegionsBindAttachmentsAndAMissingRegionIsRefused) {
    std::string error;
    auto atlas = Atlas::Parse(R"({"pages": [{"image": "a.png", "width": 8, "height": 4,
        "regions": [{"name": "box", "x": 4, "y": 0, "width": 4, "height": 2}]}]})",
                              error);
    ASSERT_TRUE(atlas) << error;
    const AtlasRegion* r = atlas->FindRegion("box");
    ASSERT_TRUE(r);
    // The top-right quarter-by-half of the image, v up.
    EXPECT_FLOAT_EQ(r->u, 0.5f);
    // The region starts at x 4 and is 4 wide on a page 8 wide, so u runs from 4 / 8 = 0.5 to 8 / 8
    // = 1.
    EXPECT_FLOAT_EQ(r->u2, 1);
    // The region's y is measured down from the top of the image, but v goes up: y 0 gives v2 = 1 -
    // 0 / 4 = 1, and the lower edge at y 2 gives v = 1 - 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(r->v, 0.5f);
    EXPECT_FLOAT_EQ(r->v2, 1);
    // "box" gives no path and matches the region of its own name, while "other" asks for "nope",
    // which the atlas lacks. The error must quote the path rather than the attachment's name.
    const std::string skeleton = R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
        "skins": [{"name": "default", "attachments": {"s": {"box": {}, "other": {"path": "nope"}}}}]})";
    EXPECT_FALSE(SkeletonJson::Read(skeleton, atlas.get(), 1, error));
    EXPECT_NE(error.find("no region \"nope\""), std::string::npos) << error;

    // In turn: no pages at all, a page of zero width, and a region that sticks out of its page, as
    // x 2 plus width 3 reaches 5 on a page 4 wide.
    for (
        const char* bad :
        {"{}", R"({"pages": [{"image": "a.png", "width": 0, "height": 4, "regions": []}]})",
         R"({"pages": [{"image": "a.png", "width": 4, "height": 4, "regions": [{"name": "r", "x": 2, "y": 0, "width": 3, "height": 1}]}]})"}) {
        EXPECT_FALSE(Atlas::Parse(bad, error)) << bad;
    }
}

// At scale 0.01 the x of 100 becomes 1 and the length of 50 becomes 0.5, while the rotation must
// stay at 45 degrees.
TEST(SkeletonJsonTest, ScaleAppliesToLengthsNotAngles) {
    std::string error;
    auto data = SkeletonJson::Read(R"({"bones": [{"name": "a", "x": 100, "rotation": 45, "length": 50}]})", nullptr,
                                   0.01f, error);
    ASSERT_TRUE(data) << error;
    EXPECT_FLOAT_EQ(data->bones[0]->x, 1);
    EXPECT_FLOAT_EQ(data->bones[0]->length, 0.5f);
    EXPECT_FLOAT_EQ(data->bones[0]->rotation, 45);
}

// The default skin holds only the body, so the hat slot depends on the chosen skin. Red and blue
// both define "hat" under the same slot and name and differ in colour, which is how the test tells
// them apart.
TEST(SkeletonJsonTest, SkinsCombineAndSwitch) {
    auto data = skeltest::Read(R"({"bones": [{"name": "a"}],
        "slots": [{"name": "hat", "bone": "a", "attachment": "hat"}, {"name": "body", "bone": "a", "attachment": "body"}],
        "skins": [{"name": "default", "attachments": {"body": {"body": {}}}},
                  {"name": "red", "attachments": {"hat": {"hat": {"color": "ff0000ff"}}}},
                  {"name": "blue", "attachments": {"hat": {"hat": {"color": "0000ffff"}}, "body": {"body": {"width": 5}}}}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment(), nullptr);  // only skins have it
    // Choosing the skin is enough to fill the empty hat slot; the test sets no attachment by hand.
    EXPECT_TRUE(skeleton.SetSkin("red"));
    // The cast gives null both for an empty slot and for an attachment of another type, so the
    // assertion below covers either case before the colour is read.
    auto* hat = dynamic_cast<RegionAttachment*>(skeleton.FindSlot("hat")->attachment());
    ASSERT_TRUE(hat);
    EXPECT_FLOAT_EQ(hat->color.r, 1);
    // The slot already shows red's hat here, so this checks that switching skins replaces an
    // attachment of the same name instead of keeping the old one.
    EXPECT_TRUE(skeleton.SetSkin("blue"));
    hat = dynamic_cast<RegionAttachment*>(skeleton.FindSlot("hat")->attachment());
    ASSERT_TRUE(hat);
    EXPECT_FLOAT_EQ(hat->color.b, 1);
    EXPECT_FALSE(skeleton.SetSkin("green"));
    // A combined skin: blue's body over red's hat.
    auto combo = std::make_shared<Skin>("combo");
    combo->AddSkin(*data->FindSkin("red"));
    combo->AddSkin(*data->FindSkin("blue"));
    // Red brings one entry and blue two, but both have "hat" in the same slot, so the combined
    // skin holds 2 entries, not 3. Only the count is checked, not which hat remains.
    EXPECT_EQ(combo->entries().size(), 2u);
    // Clearing a slot counts as success, unlike the two calls further down, which fail on an
    // attachment name that no skin has and on a slot that does not exist.
    EXPECT_TRUE(skeleton.SetAttachment("hat", ""));
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment(), nullptr);
    EXPECT_FALSE(skeleton.SetAttachment("hat", "crown"));
    EXPECT_FALSE(skeleton.SetAttachment("tail", "hat"));
}

}  // namespace
