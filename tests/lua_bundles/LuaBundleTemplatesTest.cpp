// A template from a bundle, placed by a script, finds the image it names through the player's
// lookup in the bundle manager's asset cache: once the image has loaded, not before.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypes.h"
#include "tests/lua_bundles/LuaBundleFixture.h"
#include "tools/run/PlayerAssets.h"

namespace {

using luabundletest::LuaBundleFixture;

class LuaBundleTemplatesTest : public LuaBundleFixture {
protected:
    void SetUp() override {
        LuaBundleFixture::SetUp();
        engine::RegisterUiTypes();
        tools::PlayerAssets::Attach();
    }
    void TearDown() override {
        tools::PlayerAssets::Detach();
        LuaBundleFixture::TearDown();
    }
    bool Loaded(const std::string& loader) {
        return StepUntil([&] { return Eval(loader + ":IsDone()") == "true"; });
    }
    // Places the loaded template; the Image of the copy.
    engine::Image* Place() {
        const std::string name = Eval("native.Engine.GameObject.Instantiate(badge.asset).name");
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<engine::Image>() : nullptr;
    }
};

TEST_F(LuaBundleTemplatesTest, APlacedTemplateFindsTheImagesLoadedBeforeIt) {
    engine::Texture2D texture(3, 2);
    const auto png = texture.EncodeToPNG();
    Asset("Textures/Icon.png", std::string(png.begin(), png.end()));
    Asset("UI/Badge.prefab", R"({"name": "Badge", "components": [{"type": "RectTransform"},
        {"type": "Image", "sprite": "Textures/Icon.png"}]})");
    Script("Util.Main", R"(
        local mgr = native.AssetBundles.AssetBundleManager.Instance
        badge = mgr:LoadAssetAsync('UI/Badge.prefab')
        function LoadIcon() icon = mgr:LoadAssetAsync('Textures/Icon.png') end
    )");
    Launch();
    ASSERT_TRUE(Loaded("badge"));
    engine::Image* early = Place();
    ASSERT_TRUE(early);
    EXPECT_EQ(early->sprite(), nullptr);  // the image's bundle is not loaded yet: the name finds nothing
    engine::Object::DestroyImmediate(early->gameObject());

    Eval("LoadIcon()");
    ASSERT_TRUE(Loaded("icon"));
    engine::Image* image = Place();
    ASSERT_TRUE(image && image->sprite() && image->sprite()->texture());
    EXPECT_EQ(image->sprite()->texture()->width(), 3);

    // What is no template places nothing.
    EXPECT_EQ(Eval("native.Engine.GameObject.Instantiate(icon.asset)"), "nil");
    EXPECT_TRUE(log.Contains("GameObject.Instantiate: not a template"));
}

// A template loaded by type leaves the other assets of its bundle loadable.
TEST_F(LuaBundleTemplatesTest, AnImageBesideATemplateLoadedByTypeStillLoads) {
    engine::Texture2D texture(3, 2);
    const auto png = texture.EncodeToPNG();
    Asset("UI/Icon.png", std::string(png.begin(), png.end()));
    Asset("UI/Badge.prefab", R"({"name": "Badge", "components": [{"type": "RectTransform"}]})");
    Script("Util.Main", R"(
        local mgr = native.AssetBundles.AssetBundleManager.Instance
        badge = mgr:LoadAssetAsync('UI/Badge.prefab', 'ObjectTemplate')
        function LoadIcon() icon = mgr:LoadAssetAsync('UI/Icon.png') end
    )");
    Launch();
    ASSERT_TRUE(Loaded("badge"));
    EXPECT_NE(Eval("badge.asset"), "nil");
    Eval("LoadIcon()");
    ASSERT_TRUE(Loaded("icon"));
    EXPECT_NE(Eval("icon.asset"), "nil");
}

}  // namespace
