// The player process killed with SIGKILL at points spread over a hot update (before the first
// bundle, between bundles, during the commit), then started again. After every kill the persistent
// folder, once recovered as the next start recovers it, must hold the old content or the new one,
// never a mix; every restart must finish the update and start the game on the new content.
//
// A third kills the player twice, the second time while it resumes the download the first kill
// interrupted: the staged bundles must survive both, so the three runs together fetch each bundle
// about once (at most the five in flight are lost per kill).
//
// A second table does the same with a version 2 whose Lua entry raises: every kill lands in the
// commit, the failed start or the restore of version 1, and every restart must end on version 1.
//
// GAMESHELL_KILL_TRIALS sets the number of kill points (default 20); GAMESHELL_KILL_SEED the
// random delays after each point (default: from the clock, printed).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"
#include "tools/pack/PackTool.h"
#include "tools/serve/ServeTool.h"
#include "update/ContentRollback.h"
#include "update/UpdateJournal.h"
#include "update/UpdateOutcome.h"

namespace fs = std::filesystem;

namespace {

constexpr int LEVELS = 30;
constexpr const char* DEMO = GAMESHELL_SOURCE_DIR "/examples/demo";

using testsupport::ReadText;
using testsupport::WriteText;

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// Which content a persistent folder makes the player load: "old", "new", or what is wrong.
std::string ContentState(const fs::path& packaged, const fs::path& persistent) {
    const fs::path stored = persistent / "AssetBundles/AssetBundles";
    const bool updated = fs::exists(stored);
    auto bundle =
        engine::AssetBundle::LoadFromFile((updated ? stored : packaged / "AssetBundles/AssetBundles").string());
    if (!bundle) return "the manifest does not load";
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::ASSET_NAME);
    if (!manifest) return "no manifest in the manifest bundle";
    for (const auto& name : manifest->GetAllAssetBundles()) {
        fs::path file = persistent / "AssetBundles" / name;
        if (!fs::exists(file)) file = packaged / "AssetBundles" / name;
        const std::string bytes = ReadText(file);
        const auto hash =
            engine::Hash128::Compute(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (hash != manifest->GetAssetBundleHash(name)) return "mixed: " + name + " does not match the manifest in use";
    }
    const fs::path resVersion = persistent / "AssetBundles/res_version.bytes";
    const std::string version = fs::exists(resVersion) ? ReadText(resVersion) : "";
    if (updated && version != "1.0.1") return "new manifest with resource version \"" + version + "\"";
    if (!updated && !version.empty() && version != "1.0.0") return "old manifest with resource version " + version;
    return updated ? "new" : "old";
}

class KillRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackVersions();
        tools::ServeOptions serve;
        serve.root = (dir.path() / "server").string();
        serve.port = 0;
        serve.delayMs = 10;  // long enough for kill points between bundles
        serve.keepAlive = false;
        server = std::make_unique<tools::ServeTool>(serve);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        Publish();
    }
    void TearDown() override {
        if (server) server->Stop();
    }

    // Version 2 again, with a Lua entry that raises.
    void PackBrokenVersion() {
        const fs::path v2 = dir.path() / "project-v2";
        WriteText(v2 / "Assets/AssetsPackage/Lua/GameMain.lua.bytes", "error('version 2 cannot start')\n");
        Pack(v2, "server", "1.0.1");
    }

    void PackVersions() {
        const fs::path v2 = dir.path() / "project-v2";
        fs::copy(fs::path(DEMO) / "project", v2, fs::copy_options::recursive);
        fs::copy(fs::path(DEMO) / "v2", v2, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::mt19937 bytes(7);
        for (int i = 0; i < LEVELS; ++i) {
            std::string level(48 * 1024, ' ');
            for (char& c : level) c = static_cast<char>('a' + bytes() % 26);
            WriteText(v2 / "Assets/AssetsPackage/Levels" / ("Level" + std::to_string(i) + ".bytes"), level);
        }
        fs::copy(fs::path(DEMO) / "app", dir.path() / "app", fs::copy_options::recursive);
        Pack(fs::path(DEMO) / "project", "packaged", "1.0.0");
        Pack(v2, "server", "1.0.1");
    }

    void Pack(const fs::path& project, const std::string& where, const std::string& version) {
        tools::PackOptions o;
        o.projectDir = project.string();
        o.version = version;
        o.appVersion = "1.0.0";
        if (where == "packaged") {
            o.packagedDir = (dir.path() / "app/packaged").string();
            o.channel = "Android_Velmora";
        } else {
            o.serverDir = (dir.path() / "server/res").string();
        }
        tools::PackSummary summary;
        std::string error;
        ASSERT_TRUE(tools::PackTool::Pack(o, summary, error)) << error;
    }

    void Publish() {
        const std::string host = "127.0.0.1:" + std::to_string(server->port());
        WriteText(dir.path() / "server/apk/velmora_android_verify", "{}");
        WriteText(dir.path() / "server/apk/velmora_android",
                  R"({"res_url": "http://)" + host + R"(/res/", "res_ver": "1.0.1", "ver": "1.0.0"})");
        WriteText(dir.path() / "app/app.json",
                  R"({"identifier": "com.example.gameshell.kill", "systemLanguage": "English", "packaged": "packaged",
                      "screen": {"width": 320, "height": 180}, "servers": {"velmoraConfig": ")" +
                      host + R"("}})");
    }

    pid_t StartPlayer(const fs::path& persistent) {
        const std::string app = (dir.path() / "app").string(), keep = persistent.string(),
                          cache = (dir.path() / "cache").string(), out = (persistent.string() + ".out");
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            std::freopen(out.c_str(), "a", stdout);
            std::freopen(out.c_str(), "a", stderr);
            execl(GAMESHELL_BINARY, GAMESHELL_BINARY, "run", app.c_str(), "--persistent", keep.c_str(), "--cache",
                  cache.c_str(), "--auto-confirm", "--game-seconds", "0.05", "--seconds", "120", nullptr);
            _exit(127);
        }
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static int CountFinished(const fs::path& persistent) {
        const std::string text = ReadText(persistent / "gameshell.log");
        int count = 0;
        for (auto at = text.find("Finish downloading file"); at != std::string::npos;
             at = text.find("Finish downloading file", at + 1))
            ++count;
        return count;
    }

    // Waits (polling the player's log) until `finished` bundles are written or the player ends.
    static bool WaitForBundles(pid_t pid, const fs::path& persistent, int finished) {
        const fs::path log = persistent / "gameshell.log";
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return false;
            const std::string text = ReadText(log);
            int count = 0;
            for (auto at = text.find("Finish downloading file"); at != std::string::npos;
                 at = text.find("Finish downloading file", at + 1))
                ++count;
            if (count >= finished) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // The folder as the next start will see it: a copy, recovered the way the launch recovers.
    std::string RecoveredState(const fs::path& persistent) {
        const fs::path copy = persistent.string() + ".recovered";
        fs::remove_all(copy);
        fs::create_directories(copy);
        if (fs::exists(persistent)) fs::copy(persistent, copy, fs::copy_options::recursive);
        UpdateJournal::Recover(copy.string());
        ContentRollback::Recover(copy.string());
        return ContentState(dir.path() / "app/packaged", copy);
    }

    testsupport::TempDir dir;
    std::unique_ptr<tools::ServeTool> server;
};

TEST_F(KillRestartTest, EveryKillLeavesOldOrNewContentAndTheRestartFinishesTheUpdate) {
    const int trials = EnvNumber("GAMESHELL_KILL_TRIALS", 20);
    const unsigned seed = static_cast<unsigned>(
        EnvNumber("GAMESHELL_KILL_SEED",
                  static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("kill trials: %d, seed %u\n", trials, seed);
    std::mt19937 random(seed);
    const int bundles = LEVELS + 2;  // the levels, the Lua bundle and the image's bundle
    int sawOld = 0, sawNew = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        const fs::path persistent = dir.path() / ("persistent" + std::to_string(trial));
        // Three quarters of the points spread from before the first bundle to the last one, the
        // rest after the last one (the commit, the restart of Lua, the game's start), each
        // followed by a random moment.
        const int spread = std::max(1, trials * 3 / 4);
        const int point = trial < spread ? trial * bundles / spread : bundles;
        const pid_t pid = StartPlayer(persistent);
        const bool running = WaitForBundles(pid, persistent, point);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(pid, SIGKILL);
        const int killed = Wait(pid);
        if (!running || killed != 128 + SIGKILL) {
            // The run ended before the kill: it must have ended well.
            ASSERT_EQ(killed, 0) << ReadText(persistent.string() + ".out");
        }
        const std::string afterKill = RecoveredState(persistent);
        ASSERT_TRUE(afterKill == "old" || afterKill == "new") << afterKill;
        (afterKill == "old" ? sawOld : sawNew) += 1;

        ASSERT_EQ(Wait(StartPlayer(persistent)), 0) << ReadText(persistent.string() + ".out");
        EXPECT_EQ(ContentState(dir.path() / "app/packaged", persistent), "new");
        EXPECT_NE(ReadText(persistent.string() + ".out").rfind("demo game started on content version 2"),
                  std::string::npos)
            << ReadText(persistent.string() + ".out");
    }
    std::printf("kill trials: %d left the old content, %d the new\n", sawOld, sawNew);
}

TEST_F(KillRestartTest, KillsDuringTheRollbackOfContentThatCannotStartEndOnTheOldContent) {
    PackBrokenVersion();
    const int trials = std::max(4, EnvNumber("GAMESHELL_KILL_TRIALS", 20) / 2);
    const unsigned seed = static_cast<unsigned>(
        EnvNumber("GAMESHELL_KILL_SEED",
                  static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("rollback kill trials: %d, seed %u\n", trials, seed);
    std::mt19937 random(seed);
    const int bundles = LEVELS + 2;
    int sawOld = 0, sawNew = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        const fs::path persistent = dir.path() / ("rollback" + std::to_string(trial));
        // After the last bundle: the commit, the restart on version 2, its failure, the restore
        // and the restart on version 1 follow within some tens of milliseconds.
        const pid_t pid = StartPlayer(persistent);
        const bool running = WaitForBundles(pid, persistent, bundles);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        kill(pid, SIGKILL);
        const int killed = Wait(pid);
        if (!running || killed != 128 + SIGKILL) {
            ASSERT_EQ(killed, UpdateOutcome::ROLLED_BACK_STATUS) << ReadText(persistent.string() + ".out");
        }
        const std::string afterKill = RecoveredState(persistent);
        ASSERT_TRUE(afterKill == "old" || afterKill == "new") << afterKill;
        (afterKill == "old" ? sawOld : sawNew) += 1;

        // The restart (and, when a kill left version 2 waiting for its start, the one after it)
        // ends on version 1 and never fetches version 2 again once it is marked bad.
        // A rollback in this run, or one at the kill's restart (the bad version then kept away).
        const int status = Wait(StartPlayer(persistent));
        EXPECT_TRUE(status == UpdateOutcome::ROLLED_BACK_STATUS || status == UpdateOutcome::KEPT_OLD_STATUS)
            << status << ReadText(persistent.string() + ".out");
        EXPECT_EQ(ContentState(dir.path() / "app/packaged", persistent), "old");
        EXPECT_EQ(ContentRollback::BadVersion(persistent.string()), "1.0.1");
        EXPECT_FALSE(fs::exists(persistent / ContentRollback::KeptFolderName));
        EXPECT_NE(ReadText(persistent.string() + ".out").rfind("demo game started on content version 1"),
                  std::string::npos)
            << ReadText(persistent.string() + ".out");
    }
    std::printf("rollback kill trials: %d left the old content, %d the new\n", sawOld, sawNew);
}

TEST_F(KillRestartTest, KillsDuringAResumedDownloadKeepWhatWasStaged) {
    const int trials = std::max(3, EnvNumber("GAMESHELL_KILL_TRIALS", 20) / 5);
    const unsigned seed = static_cast<unsigned>(
        EnvNumber("GAMESHELL_KILL_SEED",
                  static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("resume kill trials: %d, seed %u\n", trials, seed);
    std::mt19937 random(seed);
    const int bundles = LEVELS + 2;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        const fs::path persistent = dir.path() / ("resume" + std::to_string(trial));
        const auto killAfter = [&](int finished) {
            const pid_t pid = StartPlayer(persistent);
            ASSERT_TRUE(WaitForBundles(pid, persistent, finished)) << ReadText(persistent.string() + ".out");
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(pid, SIGKILL);
            Wait(pid);
            const std::string state = RecoveredState(persistent);
            ASSERT_TRUE(state == "old" || state == "new") << state;
        };
        killAfter(3 + static_cast<int>(random() % (bundles / 2)));
        // The restart resumes: a few more bundles, then the second kill.
        killAfter(CountFinished(persistent) + 3);
        ASSERT_EQ(Wait(StartPlayer(persistent)), 0) << ReadText(persistent.string() + ".out");
        EXPECT_EQ(ContentState(dir.path() / "app/packaged", persistent), "new");
        EXPECT_NE(ReadText(persistent / "gameshell.log").find("Update resumed"), std::string::npos);
        EXPECT_LE(CountFinished(persistent), bundles + 2 * 5);
    }
}

}  // namespace
