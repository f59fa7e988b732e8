/*
 * Builds a small test character from code alone: one function paints the atlas image, one returns
 * the skeleton as JSON, and CharacterAsset joins the two into an asset. The painted rectangles,
 * the atlas regions and the sizes in the JSON describe the same three pictures, so a change to one
 * has to be carried into the others. The arm picture serves both arms.
 */
#include "tests/engine_skeleton/TestCharacter.h"

#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonJson.h"

namespace skeltest {

using engine::Color32;

// 32 x 16: body (blue, 0..15 x 0..15 from the top), head (yellow with two dark eyes,
// 16..27 x 0..11), arm (red, 28..31 x 0..11).
std::shared_ptr<engine::Texture2D> CharacterTexture() {
    auto t = std::make_shared<engine::Texture2D>(32, 16);
    t->SetName("hero.png");
    // Nothing is clipped here, so a rectangle has to stay inside the 32 x 16 image. The top row 0
    // lands in texture row 15.
    auto fill = [&](int x0, int y0, int w, int h, Color32 c) {
        // Rows from the top, as the atlas counts them; the texture's rows count from the bottom.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) t->SetPixel(x, 15 - y, c);
    };
    fill(0, 0, 16, 16, Color32(40, 90, 200));
    fill(2, 2, 12, 12, Color32(60, 120, 230));
    fill(16, 0, 12, 12, Color32(250, 210, 60));
    // The eyes come after the yellow head because a later fill overwrites an earlier one.
    fill(19, 4, 2, 2, Color32(30, 30, 30));
    fill(23, 4, 2, 2, Color32(30, 30, 30));
    fill(28, 0, 4, 12, Color32(210, 50, 40));
    t->Apply();
    return t;
}

// Slots are drawn in the order listed, so the left arm is behind the body and the right arm in
// front. The arm picture is 12 high and turned 90 degrees around x 5, so it lies along its bone
// from x -1 to 11. Both idle timelines end on their starting values, so a loop has no jump.
std::string CharacterJson() {
    return R"({
  "skeleton": {"name": "hero"},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10},
    {"name": "head", "parent": "body", "y": 14},
    {"name": "armL", "parent": "body", "x": -9, "y": 6, "rotation": -160},
    {"name": "armR", "parent": "body", "x": 9, "y": 6, "rotation": -20}
  ],
  "slots": [
    {"name": "armL", "bone": "armL", "attachment": "arm"},
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "head", "bone": "head", "attachment": "head"},
    {"name": "armR", "bone": "armR", "attachment": "arm"}
  ],
  "skins": [{"name": "default", "attachments": {
    "body": {"body": {"width": 16, "height": 16, "y": 0}},
    "head": {"head": {"width": 12, "height": 12, "y": 4}},
    "armL": {"arm": {"width": 4, "height": 12, "x": 5, "rotation": 90}},
    "armR": {"arm": {"width": 4, "height": 12, "x": 5, "rotation": 90}}
  }}],
  "animations": {
    "idle": {"bones": {
      "body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": [0.5, 0, 0.5, 1]}, {"time": 0.5, "x": 0, "y": -1, "curve": [0.5, 0, 0.5, 1]}, {"time": 1, "x": 0, "y": 0}]},
      "head": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 5}, {"time": 1, "value": 0}]}}},
    "wave": {"bones": {
      "armR": {"rotate": [{"time": 0, "value": 80, "curve": [0.4, 0, 0.6, 1]}, {"time": 0.25, "value": 130, "curve": [0.4, 0, 0.6, 1]}, {"time": 0.5, "value": 80}]},
      "head": {"rotate": [{"time": 0, "value": -6}]}}}
  }
})";
}

std::shared_ptr<engine::SkeletonDataAsset> CharacterAsset(const std::string& name) {
    using engine::spine::AtlasRegion;
    auto atlas = engine::spine::Atlas::Make(CharacterTexture(), {
                                                                    AtlasRegion{"body", 0, 0, 0, 16, 16},
                                                                    AtlasRegion{"head", 0, 16, 0, 12, 12},
                                                                    AtlasRegion{"arm", 0, 28, 0, 4, 12},
                                                                });
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(CharacterJson(), atlas.get(), 1, error);
    // A fatal gtest ASSERT needs a function returning void, so a parse error is reported with
    // EXPECT.
    EXPECT_TRUE(data) << error;
    auto asset = engine::SkeletonDataAsset::FromData(name, data, atlas);
    engine::SkeletonDataAsset::Remember(asset);
    return asset;
}

}  // namespace skeltest
