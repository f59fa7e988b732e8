/*
 * Runs the updater inside the test process, against a local content server and folders below one
 * test directory. Contents are made up in memory, written as a project and packed into the
 * packaged folder or the server folder. Launch then repeats the start-up steps and adds the
 * updater to a loading screen, and StartChain or RunChain starts its routine. StepUntil drives the
 * frames and answers notices on the way, recording them. The started game writes its version to a
 * trace file, which tells the tests what content really ran.
 */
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
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "launch/UINoticeTip.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "tests/support/NoticeDialog.h"
#include "tests/support/ShellState.h"
#include "tests/support/TextFiles.h"
#include "tools/pack/PackTool.h"
#include "update/AssetbundleUpdater.h"
#include "update/BuildUtils.h"
#include "update/ContentRollback.h"
#include "update/UpdateJournal.h"
#include "update/UpdateOutcome.h"
#include "update/VersionRules.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;

namespace updateflow {

namespace {

using testsupport::ReadText;

// A fresh process's shell state, and the updater's class-wide settings the tests change.
void ResetProcessState() {
    testsupport::ResetShellState();
    engine::Application::ClearOpenedURLs();
    // These are static members, so a value set by one test would otherwise last into the next.
    AssetbundleUpdater::CONST_LOGIN_SERVER.clear();
    AssetbundleUpdater::UPDATE_SIZE_LIMIT = 5242880;
    AssetbundleUpdater::Limits = {};
}

// An empty folder name leaves that side out: PackPackaged passes no server folder and PackServer
// no packaged one. No key is set, so these packs are unsigned. The bundle names are handed out
// only after a successful pack, because ASSERT_TRUE returns first.
void Pack(const fs::path& project, const std::string& packaged, const std::string& serverDir,
          const std::string& version, const std::string& appVersion, std::vector<std::string>* bundles = nullptr) {
    tools::PackOptions options;
    options.projectDir = project.string();
    options.packagedDir = packaged;
    options.serverDir = serverDir;
    options.version = version;
    options.appVersion = appVersion;
    tools::PackSummary summary;
    std::string error;
    ASSERT_TRUE(tools::PackTool::Pack(options, summary, error)) << error;
    if (bundles) *bundles = summary.bundles;
}

// Letters that do not compress, the same for the same seed.
std::string Filler(int seed, std::size_t size) {
    std::string out(size, ' ');
    // The shifts below keep a state of zero at zero, which would give nothing but the letter a;
    // the large start value keeps the state away from zero for the small seeds used here.
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>('a' + x % 26);
    }
    return out;
}

}  // namespace

// Makes two versions that differ only where asked. With version 1.0.1, two bundles and changed
// {1}, Data0 still says "item 0 of 1.0.0" and equals the packaged one, while Data1 says "item 1 of
// 1.0.1". GameMain contains the version, so the Lua scripts differ between versions even when no
// index is given.
Content MakeContent(const std::string& version, int bundles, const std::vector<int>& changed) {
    Content c;
    c.version = version;
    c.files["Lua/Util/Main.lua.bytes"] = "";
    c.files["Lua/XLua/HotfixMain.lua.bytes"] = "HotfixMain = {Start = function() end, Stop = function() end}";
    // The started game appends "start 1.0.1" or the like to the trace file. WriteProject puts the
    // path in place of the marker, and the double square brackets are a Lua string without
    // escapes, so a path with backslashes stays intact.
    c.files["Lua/GameMain.lua.bytes"] =
        "GameMain = {Start = function() local f = assert(io.open([[@TRACE@]], 'a')) f:write('start " + version +
        "\\n') f:close() end}";
    for (int i = 0; i < bundles; ++i) {
        const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        // The filler depends on the index alone, so it is equal in all versions and cannot make an
        // unchanged bundle look changed.
        c.files["Data" + std::to_string(i) + "/item.bytes"] =
            "item " + std::to_string(i) + (isChanged ? " of " + version : " of 1.0.0") + Filler(i, 3000);
    }
    return c;
}

void UpdateFlowFixture::SetUp() {
    ResetProcessState();
    XLuaManager::SetScriptSource({});
    // The server has to exist before Configure, which writes its host into app.json.
    server = std::make_unique<ContentServer>(dir / "server");
    Configure();
}

void UpdateFlowFixture::WriteText(const fs::path& file, const std::string& text) {
    // Binary mode keeps line ends as given, and the temporary stream closes at the end of its
    // statement, so the file is complete when the function returns.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Stands for a new start of the app on the same device. The server keeps running and its files
// stay; the requests, log, notices, trace and packaged content are cleared. With keepPersistent
// the installed update survives, as it would between two real starts.
void UpdateFlowFixture::ResetForNextRun(bool keepPersistent) {
    ResetProcessState();
    XLuaManager::SetScriptSource({});
    updater = nullptr;
    std::error_code ec;
    // With the error code, a folder that cannot be removed does not throw.
    if (!keepPersistent) fs::remove_all(dir.path() / "persistent", ec);
    fs::remove_all(dir.path() / "packaged", ec);
    fs::remove(dir.path() / "trace.txt", ec);
    server->ClearRequests();
    log.Clear();
    notices_.clear();
    noticeLogPositions.clear();
    // Writes app.json again with the default settings, so a test that needs others has to set them
    // after the reset.
    Configure();
}

void UpdateFlowFixture::TearDown() {
    // The shell's state is reset while the server still exists, so the server outlives whatever
    // was using it.
    ResetProcessState();
    server.reset();
}

void UpdateFlowFixture::Configure(const std::string& reachability) {
    WriteText(dir.path() / "app" / "app.json", R"({"identifier": "com.example.flow", "reachability": ")" +
                                                   reachability + R"(", "servers": {"dranik": ")" + server->Host() +
                                                   R"("}})");
    engine::Application::Configure(
        {dir.path() / "app", dir.path() / "persistent", dir.path() / "cache", dir.path() / "packaged"});
}

void UpdateFlowFixture::PackPackaged(const Content& content, const std::string& appVersion) {
    const fs::path project = dir.path() / ("project-" + content.version);
    WriteProject(project, content);
    Pack(project, dir / "packaged", "", content.version, appVersion);
}

// Keeps the names of the packed bundles in serverBundles, so that a test can compare them with
// what was requested.
void UpdateFlowFixture::PackServer(const Content& content, const std::string& folder, const std::string& appVersion) {
    const fs::path project = dir.path() / ("project-" + content.version);
    WriteProject(project, content);
    Pack(project, "", (dir.path() / "server" / folder).string(), content.version, appVersion, &serverBundles);
}

void UpdateFlowFixture::ServerFile(const std::string& path, const std::string& text) {
    WriteText(dir.path() / "server" / path, text);
}

void UpdateFlowFixture::Publish(const std::string& urlList, const std::string& statusMap) {
    ServerFile("apk/dranik_android", urlList);
    ServerFile("apk/dranik_android_verify", statusMap);
}

std::string UpdateFlowFixture::UrlList(const std::string& resVersion, const std::string& extra) const {
    // The extra text goes in just before the closing brace, so it has to begin with a comma, as in
    // , "ver": "2.0.0".
    return R"({"res_url": ")" + server->Base() + R"(res/", "res_ver": ")" + resVersion + R"(", "login": "login.test")" +
           extra + "}";
}

// The packaged content has to be in place before this call, since the app version and the Lua
// bundle are read from it.
void UpdateFlowFixture::Launch(const std::string& channel) {
    // What the launch chain does before it hands over to the updater.
    UpdateJournal::Recover(engine::Application::persistentDataPath());
    // Runs after the journal's recovery. A rollback found here is stored as the outcome, so the
    // updater starts with the same knowledge as in a real launch.
    if (ContentRollback::Recover(engine::Application::persistentDataPath()) ==
        ContentRollback::StartState::RolledBack) {
        UpdateOutcome::Set(UpdateResult::RolledBack);
    }
    VersionRules::ApplyAppVersionRule(VersionRules::ReadPackagedText(BuildUtils::AppVersionFileName));
    GameChannel::ChannelManager::instance()->Init(channel);
    // Each text names its own number, so a recorded notice shows which texts were used.
    for (int id : {1, 2, 3, 4, 6, 12, 13, 14, 15, 17, 19, 20, 21})
        URLSetting::UpdateTextConfig[id] = "text" + std::to_string(id);
    URLSetting::UpdateTextConfig[16] = "download {0}?";

    auto* bundles = AssetBundles::AssetBundleManager::Instance();
    auto init = bundles->StartCoroutine(bundles->Initialize());
    ASSERT_TRUE(StepUntil([&] { return init.IsDone(); }));
    XLuaManager* lua = XLuaManager::Instance();
    const std::string luaBundle = lua->get_AssetbundleName();
    // The bundle is marked resident before its loader is disposed, and the Lua manager starts only
    // once the bundle has loaded.
    bundles->SetAssetBundleResident(luaBundle, true);
    auto loader = bundles->LoadAssetBundleAsync(luaBundle);
    ASSERT_TRUE(loader);
    ASSERT_TRUE(StepUntil([&] { return loader->IsDone(); }));
    loader->Dispose();
    lua->OnInit();
    lua->StartHotfix(false);

    // The notice dialog, as the launch chain instantiates it.
    testsupport::MakeEventSystem();
    engine::GameObject* dialog = testsupport::BuildNoticeDialog();
    ASSERT_TRUE(dialog);
    UINoticeTip::Instance()->set_UIGameObject(dialog);
    dialog_ = engine::Ref<engine::GameObject>(dialog);

    // The loading screen's widgets, as the launch screen's template holds them.
    engine::GameObject* launch = engine::GameObject::Create("UILaunch");
    engine::GameObject* content = engine::GameObject::Create("ContentRoot", launch);
    engine::GameObject::Create("LoadingDesc", content)->AddComponent<engine::Text>();
    engine::GameObject::Create("BitPro", content)->AddComponent<engine::Text>();
    engine::GameObject::Create("SliderBar", content)->AddComponent<engine::Slider>();
    // The updater is added after its widgets, so they are there from its first frame, and one
    // frame passes before a test can start the chain.
    updater = launch->AddComponent<AssetbundleUpdater>();
    Step();
}

void UpdateFlowFixture::WriteProject(const fs::path& project, const Content& content) const {
    // Clears the folder first, so a file that the new content no longer has cannot get into the
    // pack.
    fs::remove_all(project);
    for (const auto& [path, text] : content.files) {
        std::string body = text;
        // The search starts again from the front after each replacement and ends when no marker is
        // left; 7 is the length of the marker.
        for (std::size_t at = body.find("@TRACE@"); at != std::string::npos; at = body.find("@TRACE@")) {
            body.replace(at, 7, dir / "trace.txt");
        }
        WriteText(project / "Assets/AssetsPackage" / path, body);
    }
}

// Each frame advances the engine by one millisecond, whatever time the frame really takes.
void UpdateFlowFixture::Step() { engine::Engine::Step(0.001); }

// The condition is checked before each frame and once more after the last, so a condition that
// already holds costs no frame. Notices are answered just before the step, which lets the chain
// see the click in that same frame. A test therefore cannot leave a notice open while it waits
// here.
bool UpdateFlowFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        // Transfers and file reads finish on the web worker: give it a moment between frames.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        AnswerNotice();
        Step();
    }
    return done();
}

engine::RoutineHandle UpdateFlowFixture::StartChain() {
    return updater->StartCoroutine(updater->CheckUpdateOrDownloadGame());
}

bool UpdateFlowFixture::RunChain(int maxFrames) {
    auto chain = StartChain();
    // False if the chain is still running after maxFrames as well as if it failed; Failed is asked
    // only once the chain is done.
    return StepUntil([&] { return chain.IsDone(); }, maxFrames) && !chain.Failed();
}

bool UpdateFlowFixture::AnswerNotice() {
    engine::GameObject* dialog = dialog_.Get();
    // An index of -1 means that the open notice has no answer yet. Any other value means it was
    // already clicked, so a dialog that is still visible is not recorded twice.
    if (!dialog || !dialog->activeSelf() || UINoticeTip::get_LastClickIndex() != -1) return false;
    notices_.push_back(testsupport::NoticeText(dialog, UINoticeTip::TITLE_PATH) + "|" +
                       testsupport::NoticeText(dialog, UINoticeTip::NOTICE_PATH) + "|" +
                       testsupport::NoticeText(dialog, "ContentRoot/ButtonTwo/Button/Text"));
    // The number of log texts at this moment lets a test tell what was logged before the notice
    // was answered.
    noticeLogPositions.push_back(log.Texts().size());
    testsupport::ClickNoticeButton(dialog, "ContentRoot/ButtonTwo");
    return UINoticeTip::get_LastClickIndex() == 0;
}

std::vector<std::string> UpdateFlowFixture::Notices() const { return notices_; }

// Without a trace file the result is empty, which the tests read as a game that never started. The
// game appends its line, so a second start would show up as a second one.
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

std::string UpdateFlowFixture::PersistentFileText(const fs::path& file) { return ReadText(file); }

std::string UpdateFlowFixture::ReadServer(const std::string& path) const {
    return ReadText(dir.path() / "server" / path);
}

std::vector<std::string> UpdateFlowFixture::BundleRequests() const {
    std::vector<std::string> out;
    for (const std::string& path : server->Requests()) {
        // Cutting five characters removes "/res/", so "/res/ui/main.assetbundle" becomes
        // "ui/main.assetbundle". The manifest, the size list and the signatures do not end in
        // .assetbundle and are left out, and a bundle requested twice is listed twice.
        if (path.rfind("/res/", 0) == 0 && path.ends_with(".assetbundle")) out.push_back(path.substr(5));
    }
    return out;
}

}  // namespace updateflow
