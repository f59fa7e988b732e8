#pragma once
// The update chain on real parts: a project written into a temporary folder and packed by the
// pack tool (one version into the packaged data, another onto a loopback resource server), the
// launch steps the chain needs (journal recovery, version rules, channel, bundle manager, Lua host
// over the packaged Lua bundle), the updater on a "UILaunch" object, and stepped frames. Lua's
// GameMain.Start records "start <version>" in a trace file, so a test sees which content the
// game started on.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Routine.h"
#include "tests/support/HostileServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class AssetbundleUpdater;

namespace updateflow {

using ContentServer = testsupport::HostileServer;

// Package path -> text; "version" names the content version GameMain reports.
struct Content {
    std::string version;
    std::map<std::string, std::string> files;
};

// `bundles` data bundles ("data0.assetbundle" ...), each holding one file; the ones listed in
// `changed` differ from version "1.0.0".
Content MakeContent(const std::string& version, int bundles, const std::vector<int>& changed = {});

class UpdateFlowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The packaged build (app version `appVersion`, resource version content.version).
    void PackPackaged(const Content& content, const std::string& appVersion = "1.0.0");
    // Content on the server under `folder` ("res" for the publisher path, "local/AssetBundles"
    // for the internal one).
    void PackServer(const Content& content, const std::string& folder = "res", const std::string& appVersion = "1.0.0");
    // A file on the server ("apk/dranik_android").
    void ServerFile(const std::string& path, const std::string& text);
    // The URL list and an empty status map where the Dranik channel asks for them.
    void Publish(const std::string& urlList, const std::string& statusMap = "{}");
    // The publisher URL list for the packed server content.
    std::string UrlList(const std::string& resVersion, const std::string& extra = "") const;
    // app.json: the Dranik channel's host is the content server.
    void Configure(const std::string& reachability = "ReachableViaLocalAreaNetwork");

    // A fresh process for the next run of a table or a restart: the persistent folder stays when
    // `keepPersistent`, the packaged build, trace, log and request list go.
    void ResetForNextRun(bool keepPersistent = false);
    static void WriteText(const std::filesystem::path& file, const std::string& text);
    // Runs the launch steps before the updater and adds it; `channel` empty: an internal build.
    void Launch(const std::string& channel = "Android_Dranik");
    // Runs the chain to its end (false when it does not end within the frame budget).
    bool RunChain(int maxFrames = 200000);
    engine::RoutineHandle StartChain();
    // Steps frames, answering every notice that waits, until `done` holds.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 200000);
    static void Step();

    // Answers the notice on screen with a click on its only button, through the event system;
    // false when none is waiting.
    bool AnswerNotice();
    // Texts of the notices shown so far, "title|content|button".
    std::vector<std::string> Notices() const;

    std::vector<std::string> Trace() const;
    std::string Persistent(const std::string& name) const;
    std::string PersistentText(const std::string& name) const;
    std::string ReadServer(const std::string& path) const;
    static std::string PersistentFileText(const std::filesystem::path& file);
    std::vector<std::string> BundleRequests() const;  // server paths under /res/ ending in .assetbundle

    void WriteProject(const std::filesystem::path& project, const Content& content) const;

    AssetbundleUpdater* updater = nullptr;
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    std::unique_ptr<ContentServer> server;
    std::vector<std::string> serverBundles;  // the server manifest's names, in order
    std::vector<std::string> notices_;
    // For each answered notice, how many log lines had been written when it was answered.
    std::vector<std::size_t> noticeLogPositions;
    engine::Ref<engine::GameObject> dialog_;
};

}  // namespace updateflow
