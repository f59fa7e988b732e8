/*
 * Runs the label against a Lua host whose scripts come from a map in memory. The fixture installs
 * the script source before a test asks for the host. Tests that need the lookup then start the
 * game, set a key on the label and read the text or mesh back. The script source and the hook
 * registry are static state that outlives a test, so both are reset around each one.
 */
#include "ui/LocalText.h"

#include <map>
#include <string>

#include "binding/HookSlot.h"
#include "binding/LuaEnv.h"
#include "lua/XLuaManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LuaEval.h"
#include "tests/ui/TouchFixture.h"

namespace {

// The Lua host over scripts held in memory; the game's lookup answers "text of KEY", nil for
// "missing" and raises for "broken".
class LocalTextTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        binding::HookRegistry::ClearAll();
        scripts["Lua/Util/Main.lua.bytes"] = "";
        scripts["Lua/GameMain.lua.bytes"] =
            "GameMain = {Start = function() end}\n"
            "function GetLocalTempText(key)\n"
            "  if key == 'missing' then return nil end\n"
            "  if key == 'broken' then error('no table') end\n"
            "  return 'text of ' .. key\n"
            "end";
        // The first callback turns a script path into an asset path and the second strips the same
        // prefix to find the map entry, so the two prefixes must stay equal. An asset path shorter
        // than the prefix would make substr throw.
        XLuaManager::SetScriptSource(XLuaManager::ScriptSource{
            [this](const std::string& path) -> std::optional<std::string> {
                if (!scripts.count(path)) return std::nullopt;
                return "Assets/AssetsPackage/" + path;
            },
            [this](const std::string& asset) -> std::optional<std::string> {
                auto it = scripts.find(asset.substr(std::string("Assets/AssetsPackage/").size()));
                if (it == scripts.end()) return std::nullopt;
                return it->second;
            }});
        label = Element("Title", {0, 0, 300, 50}, false)->AddComponent<LocalText>();
        label->SetText("stored");
    }
    void TearDown() override {
        // The installed callbacks capture this fixture and read its map, so they have to go before
        // it is destroyed.
        XLuaManager::SetScriptSource({});
        binding::HookRegistry::ClearAll();
        TouchFixture::TearDown();
    }
    XLuaManager* StartedHost() {
        XLuaManager* host = XLuaManager::Instance();
        host->StartGame();
        return host;
    }

    std::map<std::string, std::string> scripts;
    LocalText* label = nullptr;
};

TEST_F(LocalTextTest, TheKeyIsLookedUpOnceTheGameHasStarted) {
    label->m_LocalKey = "title";
    EXPECT_EQ(label->text(), "stored") << "no Lua host yet";
    XLuaManager::Instance();
    EXPECT_EQ(label->text(), "stored") << "the lookup is bound at game start";
    StartedHost();
    EXPECT_EQ(label->text(), "text of title");
    // With an empty key there is nothing to look up, so this read shows what the previous one left
    // behind.
    label->m_LocalKey = "";
    EXPECT_EQ(label->text(), "text of title") << "the answer was kept as the stored text";
}

TEST_F(LocalTextTest, ANilOrFailingLookupShowsTheStoredText) {
    StartedHost();
    testsupport::LogCapture log;
    label->m_LocalKey = "missing";
    EXPECT_EQ(label->text(), "stored");
    // A nil answer counts as an ordinary miss and logs no error, unlike the raised one below.
    EXPECT_TRUE(log.Errors().empty());
    label->m_LocalKey = "broken";
    EXPECT_EQ(label->text(), "stored");
    EXPECT_TRUE(log.Contains("LocalText: looking up \"broken\" failed"));
}

TEST_F(LocalTextTest, TheMeshShowsTheLookedUpText) {
    StartedHost();
    label->m_LocalKey = "ok";  // "text of ok": 10 characters
    label->SetVerticesDirty();
    // Four vertices for each character make 40. The six letters of "stored" would have given 24,
    // so the count tells the two texts apart.
    EXPECT_EQ(label->mesh().currentVertCount(), 40);
}

TEST_F(LocalTextTest, ScriptsReadAndWriteTheKeyAndTheText) {
    XLuaManager* host = StartedHost();
    binding::LuaEnv* env = host->GetLuaEnv();
    ASSERT_NE(env, nullptr);
    std::string error;
    ASSERT_TRUE(env->DoString(R"(
        local t = native.Engine.GameObject.Find("Title"):GetComponent("LocalText")
        before = t.text
        t.m_LocalKey = "hello"
        after = t.text
        key = t.m_LocalKey
        -- nil is the null text: it clears the key and then the text
        t.m_LocalKey = nil
        t.text = nil
        cleared = "[" .. t.m_LocalKey .. "|" .. t.text .. "]"
    )",
                              "test", &error))
        << error;
    EXPECT_EQ(testsupport::EvalLua(env, "before"), "stored");
    EXPECT_EQ(testsupport::EvalLua(env, "after"), "text of hello");
    EXPECT_EQ(testsupport::EvalLua(env, "key"), "hello");
    // Both values must read back as empty strings: a nil from either would make the Lua
    // concatenation raise, and DoString would already have failed.
    EXPECT_EQ(testsupport::EvalLua(env, "cleared"), "[|]");
}

}  // namespace
