#include "tests/update_flow/UpdateFlowFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "binding/HookSlot.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/ResourceWebRequester.h"
#include "channel/ChannelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "tools/pack/PackTool.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"
#include "update/URLSetting.h"
#include "update/UpdateJournal.h"
#include "update/VersionRules.h"

namespace fs = std::filesystem;

namespace updateflow {

namespace {

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ResetProcessState() {
    engine::Engine::Reset();
    Messenger::Reset();
    binding::HookRegistry::ClearAll();
    URLSetting::Reset();
    AssetBundles::ResourceWebRequester::ResetPool();
    AssetBundles::AssetBundleAsyncLoader::ResetPool();
    AssetBundles::AssetAsyncLoader::ResetPool();
    GameChannel::ChannelManager::Release();
    engine::Application::ClearOpenedURLs();
    AssetbundleUpdater::CONST_LOGIN_SERVER.clear();
    AssetbundleUpdater::UPDATE_SIZE_LIMIT = 5242880;
    AssetbundleUpdater::Limits = {};
}

void Pack(const fs::path& project, const std::string& packaged, const std::string& serverDir, const std::string& version,
          const std::string& appVersion) {
    tools::PackOptions options;
    options.projectDir = project.string();
    options.packagedDir = packaged;
    options.serverDir = serverDir;
    options.version = version;
    options.appVersion = appVersion;
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(options, summary, error)) << error;
}

}  // namespace

Content MakeContent(const std::string& version, int bundles, const std::vector<int>& changed) {
    Content c;
    c.version = version;
    c.files["Lua/Util/Main.lua.bytes"] = "";
    c.files["Lua/XLua/HotfixMain.lua.bytes"] = "HotfixMain = {Start = function() end, Stop = function() end}";
    c.files["Lua/GameMain.lua.bytes"] =
        "GameMain = {Start = function() local f = assert(io.open([[@TRACE@]], 'a')) f:write('start " + version +
        "\\n') f:close() end}";
    for (int i = 0; i < bundles; ++i) {
        const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        c.files["Data" + std::to_string(i) + "/item.bytes"] =
            "item " + std::to_string(i) + (isChanged ? " of " + version : " of 1.0.0") + std::string(3000, 'x');
    }
    return c;
}

void UpdateFlowFixture::SetUp() {
    ResetProcessState();
    XLuaManager::SetScriptSource({});
    server = std::make_unique<ContentServer>(dir / "server");
    Configure();
}

void UpdateFlowFixture::TearDown() {
    ResetProcessState();
    server.reset();
}

void UpdateFlowFixture::Configure(const std::string& reachability) {
    WriteText(dir.path() / "app" / "app.json", R"({"identifier": "com.example.flow", "reachability": ")" + reachability +
                                                   R"(", "servers": {"dranik": ")" + server->Host() + R"("}})");
    engine::Application::Configure({dir.path() / "app", dir.path() / "persistent", dir.path() / "cache", dir.path() / "packaged"});
}

void UpdateFlowFixture::PackPackaged(const Content& content, const std::string& appVersion) {
    const fs::path project = dir.path() / ("project-" + content.version);
    WriteProject(project, content);
    Pack(project, dir / "packaged", "", content.version, appVersion);
}

void UpdateFlowFixture::PackServer(const Content& content, const std::string& folder, const std::string& appVersion) {
    const fs::path project = dir.path() / ("project-" + content.version);
    WriteProject(project, content);
    Pack(project, "", (dir.path() / "server" / folder).string(), content.version, appVersion);
}

void UpdateFlowFixture::ServerFile(const std::string& path, const std::string& text) {
    WriteText(dir.path() / "server" / path, text);
}

void UpdateFlowFixture::Publish(const std::string& urlList, const std::string& statusMap) {
    ServerFile("apk/dranik_android", urlList);
    ServerFile("apk/dranik_android_verify", statusMap);
}

std::string UpdateFlowFixture::UrlList(const std::string& resVersion, const std::string& extra) const {
    return R"({"res_url": ")" + server->Base() + R"(res/", "res_ver": ")" + resVersion + R"(", "login": "login.test")" +
           extra + "}";
}

void UpdateFlowFixture::Launch(const std::string& channel) {
    // What the launch chain does before it hands over to the updater.
    UpdateJournal::Recover(engine::Application::persistentDataPath());
    VersionRules::ApplyAppVersionRule(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName));
    GameChannel::ChannelManager::instance()->Init(channel);
    for (int id : {1, 2, 3, 4, 6, 12, 13, 14, 15, 17, 19, 20, 21}) URLSetting::UpdateTextConfig[id] = "text" + std::to_string(id);
    URLSetting::UpdateTextConfig[16] = "download {0}?";

    auto* bundles = AssetBundles::AssetBundleManager::Instance();
    auto init = bundles->StartCoroutine(bundles->Initialize());
    ASSERT_TRUE(StepUntil([&] { return init.IsDone(); }));
    XLuaManager* lua = XLuaManager::Instance();
    const std::string luaBundle = lua->get_AssetbundleName();
    bundles->SetAssetBundleResident(luaBundle, true);
    auto loader = bundles->LoadAssetBundleAsync(luaBundle);
    ASSERT_TRUE(loader);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    loader->Dispose();
    lua->OnInit();
    lua->StartHotfix(false);

    engine::GameObject* launch = engine::GameObject::Create("UILaunch");
    updater = launch->AddComponent<AssetbundleUpdater>();
    Step();
}

void UpdateFlowFixture::WriteProject(const fs::path& project, const Content& content) const {
    fs::remove_all(project);
    for (const auto& [path, text] : content.files) {
        std::string body = text;
        for (std::size_t at = body.find("@TRACE@"); at != std::string::npos; at = body.find("@TRACE@")) {
            body.replace(at, 7, dir / "trace.txt");
        }
        WriteText(project / "Assets/AssetsPackage" / path, body);
    }
}

void UpdateFlowFixture::Step() { engine::Engine::Step(0.001); }

bool UpdateFlowFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        // Transfers and file reads finish on the web worker: give it a moment between frames.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (autoAnswer) AnswerNotice();
        Step();
    }
    return done();
}

engine::RoutineHandle UpdateFlowFixture::StartChain() {
    return updater->StartCoroutine(updater->CheckUpdateOrDownloadGame());
}

bool UpdateFlowFixture::RunChain(int maxFrames) {
    auto chain = StartChain();
    return StepUntil([&] { return chain.IsDone(); }, maxFrames) && !chain.Failed();
}

bool UpdateFlowFixture::AnswerNotice() { return false; }

std::vector<std::string> UpdateFlowFixture::Notices() const {
    std::vector<std::string> out;
    for (const std::string& line : log.Texts()) {
        const std::size_t at = line.find("Notice : ");
        if (at == std::string::npos) continue;
        std::string text = line.substr(at + 9);
        for (std::size_t p = text.find(" | "); p != std::string::npos; p = text.find(" | ")) text.replace(p, 3, "|");
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> UpdateFlowFixture::Trace() const {
    std::vector<std::string> lines;
    std::ifstream in(dir.path() / "trace.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string UpdateFlowFixture::Persistent(const std::string& name) const {
    return (dir.path() / "persistent" / "AssetBundles" / name).string();
}

std::string UpdateFlowFixture::PersistentText(const std::string& name) const { return ReadText(Persistent(name)); }

std::string UpdateFlowFixture::ReadServer(const std::string& path) const { return ReadText(dir.path() / "server" / path); }

std::vector<std::string> UpdateFlowFixture::BundleRequests() const {
    std::vector<std::string> out;
    for (const std::string& path : server->Requests()) {
        if (path.rfind("/res/", 0) == 0 && path.ends_with(".assetbundle")) out.push_back(path.substr(5));
    }
    return out;
}

}  // namespace updateflow
