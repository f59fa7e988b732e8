// The hot update against nginx, and the update's work at scale.
//
//   (a) 200 bundles of 1 MiB: the whole update in process (URL list, manifest, size list, the
//       download pump, the hash checks, the staged commit, the restart of Lua, the game's start),
//       frames stepped without a cap, against `curl --parallel --parallel-max 5` fetching the same
//       200 files from the same nginx. Goal: ratio <= 1.0.
//   (b) 10 000 bundles of 4 KiB, frames paced at 60 per second as the player runs them (goal: the
//       update's wall time <= 3 x curl's, the web worker refilling a slot the moment it frees); frames with
//       downloads in flight against ceil(1000 / 5) (goal <= 1.05: the pump starts new downloads in
//       the frame a slot frees); wall time against curl, reported.
//   (d) peak memory: the resident set's high-water mark of a whole update of 200 bundles of 1 MiB
//       against the same update of 200 bundles of 4 KiB, each run in a process of its own (the
//       bench runs itself with --rss-child). Goal: ratio <= 1.2 (bodies stream to their staging
//       files, so memory does not grow with the bundles' size). The peak figures are printed too.
//   (r) resume: the 200 x 1 MiB update abandoned once 90 % of its bundles are written (the process
//       "killed": no commit, the staged files as they are), then run again on the same persistent
//       folder; the bytes the second run fetches against the whole update's bytes. Goal <= 0.12.
//   (c) 50 000 bundles: comparing two manifests and parsing the size list against one read of both
//       files' bytes (goal <= 3; the manifest's load from its bundle reported beside it), and the
//       bundle manager's per-frame cost with 10 000 cached bundles against 10 (goal <= 1.1).
// Runs alternate between a measurement and its reference in pairs (PairedRatio.h); each line
// gives the median ratio of the pairs and its interquartile range. nginx runs unprivileged in the foreground from
// a temporary configuration; without nginx or curl, (a) and (b) are skipped with a message.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/PairedRatio.h"
#include "binding/HookSlot.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "channel/ChannelManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "launch/chain/GameLaunch.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "tests/support/ShellState.h"
#include "tests/support/TextFiles.h"
#include "tools/pack/PackTool.h"
#include "update/AssetbundleUpdater.h"
#include "update/SizeList.h"
#include "util/URLSetting.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Takes a time point and reads the clock at each call, so two calls on the same start give two
// different spans; callers that need one figure keep the result.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

using testsupport::ReadText;
using testsupport::WriteText;

// Binds to port 0, which the zeroed address leaves in place, so the kernel picks an unused port,
// and getsockname reads it back. The socket is closed before returning because nginx has to bind
// the same number itself.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// A readiness probe: true once something accepts on the loopback port. The socket is closed on
// both outcomes, so the polling loop in Nginx leaves no descriptors behind.
bool CanConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// nginx in the foreground from a configuration in `dir`, serving `www`.
class Nginx {
public:
    // The port is chosen in the initializer list because the configuration text below already
    // needs it. When the constructor returns, running() tells whether the server answered; the
    // caller must check it before it uses Base() or Host().
    Nginx(const fs::path& dir, const fs::path& www) : port_(FreePort()) {
        fs::create_directories(dir / "temp");
        const std::string d = dir.string();
        // "daemon off" keeps nginx in the forked process, so pid_ stays the process that the
        // destructor signals and reaps. The pid file, error log and temp paths all point below
        // `dir`, which an unprivileged user can write. The high keepalive_requests stops nginx
        // from closing a reused connection after a small number of downloads.
        WriteText(dir / "nginx.conf", "daemon off;\nworker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d +
                                          "/error.log;\n"
                                          "events { worker_connections 512; }\n"
                                          "http {\n  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n"
                                          "  client_body_temp_path " +
                                          d + "/temp/body;\n  proxy_temp_path " + d +
                                          "/temp/proxy;\n"
                                          "  fastcgi_temp_path " +
                                          d + "/temp/fastcgi;\n  uwsgi_temp_path " + d +
                                          "/temp/uwsgi;\n"
                                          "  scgi_temp_path " +
                                          d +
                                          "/temp/scgi;\n  default_type application/octet-stream;\n"
                                          "  server { listen 127.0.0.1:" +
                                          std::to_string(port_) + "; root " + www.string() + "; }\n}\n");
        // Flushes every stdio stream before the fork, so the child does not inherit a copy of
        // output still waiting in the parent's buffers.
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stderr);
            execlp("nginx", "nginx", "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-e",
                   (d + "/error.log").c_str(), nullptr);
            // Reached only when execlp fails, for instance because nginx is not installed. _exit
            // leaves without running the parent's exit handlers or destructors in the child; the
            // parent then sees no server on the port and running_ stays false.
            _exit(127);
        }
        // Polls up to 200 times with 10 ms between tries, so a server that never comes up costs
        // about two seconds. The probe after the loop decides the result, which also covers a
        // start during the last sleep.
        for (int i = 0; i < 200 && !CanConnect(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running_ = CanConnect(port_);
    }
    ~Nginx() {
        // The guard matters: after a failed fork pid_ is -1, and kill(-1, ...) would signal every
        // process the user may signal. A child that has already exited is still unreaped here, so
        // its pid cannot have been reused, and waitpid clears it.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return running_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The address without scheme or slash, as it goes into app.json; Base() is the form for
    // building URLs and ends in a slash.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int port_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Measured runs share one process, so RunUpdate and ManagerFrameCost call this before their work
// and again after it, outside the timed span in both.
void ResetProcessState() { testsupport::ResetShellState(); }

// ---- (a) and (b): the update against curl --------------------------------------------------------

struct Scenario {
    // Also the directory below the web root and a part of each URL: "big" is packed into
    // www/big/res and fetched from /big/res/.
    std::string name;
    int bundles;
    // Size of each source file before packing, not the total of the scenario.
    std::size_t bytes;
};

// The component type named here has to be registered before the scene is loaded; RunUpdate does so
// just ahead of LoadScene.
constexpr const char* LAUNCH_SCENE = R"({"name": "Launch", "objects": [
  {"name": "UIRoot", "children": [ {"name": "LaunchLayer"}, {"name": "UICamera"} ]},
  {"name": "EventSystem"}, {"name": "UILaunch"},
  {"name": "GameLaunch", "components": [ {"type": "GameLaunch"} ]} ]})";

// Writes the smallest Lua tree the launch needs, with stub Start functions, plus the packing
// rules. With a null `data` it stops there, which gives the 1.0.0 content shipped with the app;
// with a scenario it adds the data files that exist only in 1.0.1 and so must be downloaded.
void WriteProject(const fs::path& project, const Scenario* data) {
    const fs::path lua = project / "Assets/AssetsPackage/Lua";
    WriteText(lua / "Util/Main.lua.bytes", "");
    WriteText(lua / "XLua/HotfixMain.lua.bytes", "HotfixMain = {Start = function() end, Stop = function() end}");
    WriteText(lua / "GameMain.lua.bytes", "GameMain = {Start = function() end}");
    WriteText(lua / "Global/AllLanTypes.lua.bytes", "return {Default = 'EN'}");
    WriteText(lua / "Global/LanBeforeLuaConfig_EN.lua.bytes", "return {[1] = 'checking'}");
    // The "files" mode makes one bundle of each file under Data, so the bundle count equals
    // Scenario::bundles. RunCurl relies on the resulting names: Data/File7.bytes becomes
    // data/file7_bytes.assetbundle.
    WriteText(project / "PackRules.json",
              R"({"compress": false, "bundles": [{"path": "Lua"}, {"path": "Data", "mode": "files"}]})");
    if (!data) return;
    // The fixed seed gives the same bytes in each invocation. Each character is the low byte of
    // one draw, so the content is noise that compression could not shrink.
    std::mt19937 random(11);
    for (int i = 0; i < data->bundles; ++i) {
        std::string bytes(data->bytes, ' ');
        for (char& c : bytes) c = static_cast<char>(random());
        WriteText(project / "Assets/AssetsPackage/Data" / ("File" + std::to_string(i) + ".bytes"), bytes);
    }
}

// Serves two uses: packing into the app's own directory, which also sets a channel, and packing
// for the server, which leaves the channel empty. An empty path means that output is not wanted.
bool Pack(const fs::path& project, const fs::path& packaged, const fs::path& server, const std::string& version) {
    tools::PackOptions o;
    o.projectDir = project.string();
    o.packagedDir = packaged.empty() ? "" : packaged.string();
    o.serverDir = server.empty() ? "" : server.string();
    o.version = version;
    o.appVersion = "1.0.0";
    o.channel = packaged.empty() ? "" : "Android_Velmora";
    tools::PackSummary summary;
    std::string error;
    if (!tools::PackTool::Pack(o, summary, error)) std::fprintf(stderr, "pack: %s\n", error.c_str());
    return error.empty();
}

struct UpdateRun {
    std::int64_t bytes = 0;  // fetched by this run
    double seconds = 0;
    double downloadSeconds = 0;  // from the frame the first bundle starts to the last one written
    int downloadFrames = 0;
    // Stays false when the game has not started within the time limit of RunUpdate; BenchUpdates
    // then reports the scenario as unfinished instead of printing ratios.
    bool ok = false;
};

// The launch chain and the update in process; `paced`: frames at 60 per second.
// `abandonAt` > 0: the run ends (as a killed process would, without its commit) once that many
// bundles are written; `keep`: the persistent folder of an earlier run stays.
UpdateRun RunUpdate(const fs::path& root, const fs::path& persistent, bool paced, int abandonAt = 0,
                    bool keep = false) {
    ResetProcessState();
    if (!keep) fs::remove_all(persistent);
    engine::Application::Configure({root / "app", persistent, root / "cache", root / "app/packaged"});
    engine::RegisterType<GameLaunch>();
    engine::Value scene;
    engine::Value::ParseJson(LAUNCH_SCENE, scene);
    UpdateRun run;
    const auto start = Clock::now();
    engine::SceneManager::LoadScene(scene);
    AssetbundleUpdater* updater = nullptr;
    auto next = Clock::now();
    std::optional<Clock::time_point> downloadStart;
    while (Seconds(start) < 300) {
        engine::Engine::Step(paced ? 1.0 / 60 : 0.001);
        if (!updater) updater = engine::Object::FindObjectOfType<AssetbundleUpdater>(true);
        if (updater && updater->GetDownloadState().isDownloading) {
            ++run.downloadFrames;
            if (!downloadStart) downloadStart = Clock::now();
            run.downloadSeconds = Seconds(*downloadStart);
        }
        if (updater) run.bytes = updater->GetDownloadState().bytefinish;
        if (updater && abandonAt > 0 && updater->GetDownloadState().finishedDownloadCount >= abandonAt) {
            run.ok = true;
            break;
        }
        if (updater && updater->get_gameStarted()) {
            run.ok = true;
            break;
        }
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    run.seconds = Seconds(start);
    ResetProcessState();
    return run;
}

// Fetches the same bundle files the update downloads, with the same limit of five at a time. URLs
// go through a config file, since a thousand of them would make an unwieldy command line. The
// output directory is emptied and the config written before the clock starts; the time does
// include starting the shell and curl.
double RunCurl(const Nginx& nginx, const fs::path& root, const Scenario& s) {
    const fs::path out = root / "curl-out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::string config;
    for (int i = 0; i < s.bundles; ++i) {
        const std::string name = "data/file" + std::to_string(i) + "_bytes.assetbundle";
        config += "url = \"" + nginx.Base() + s.name + "/res/" + name + "\"\noutput = \"" +
                  (out / std::to_string(i)).string() + "\"\n";
    }
    WriteText(root / "curl.conf", config);
    const std::string command =
        "curl --silent --no-progress-meter --fail --parallel --parallel-max 5 -K " + (root / "curl.conf").string();
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    if (status != 0) std::fprintf(stderr, "curl failed (%d)\n", status);
    return seconds;
}

// Points the client at the scenario's bundles. "ver" equals the app version of both packs, while
// "res_ver" 1.0.1 is newer than the packaged 1.0.0. Both scenarios write the same path, so this
// must run again before each one.
void PublishUrlList(const fs::path& www, const Nginx& nginx, const Scenario& s) {
    WriteText(www / "apk/velmora_android_verify", "{}");
    WriteText(www / "apk/velmora_android",
              R"({"res_url": ")" + nginx.Base() + s.name + R"(/res/", "res_ver": "1.0.1", "ver": "1.0.0"})");
}

// ---- (d) peak memory -----------------------------------------------------------------------------

// The update in a process of its own: this program again, with --rss-child; its peak resident set
// in KiB, or 0 when it failed.
double ChildPeakKiB(const fs::path& root) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "update", "--rss-child", root.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "update: the child run failed (%d)\n", status);
        return 0;
    }
    return static_cast<double>(usage.ru_maxrss);
}

void BenchPeakMemory(const fs::path& root, const fs::path& www, const Nginx& nginx) {
    const Scenario scenarios[] = {{"rss-small", 200, 4096}, {"rss-big", 200, 1024 * 1024}};
    for (const Scenario& s : scenarios) {
        WriteProject(root / ("project-" + s.name), &s);
        if (!Pack(root / ("project-" + s.name), {}, www / s.name / "res", "1.0.1")) return;
    }
    std::vector<double> small, big;
    const auto run = [&](const Scenario& s, std::vector<double>& peaks) {
        PublishUrlList(www, nginx, s);
        const double kib = ChildPeakKiB(root);
        peaks.push_back(kib);
        return kib;
    };
    bench::RatioOptions options;
    options.pinToOneCore = false;
    options.minPairs = 5;
    options.maxPairs = 8;
    options.budgetSeconds = 60;
    const bench::Ratio ratio = bench::MeasureRatioOfRuns([&] { return run(scenarios[0], small); },
                                                         [&] { return run(scenarios[1], big); }, options);
    bench::PrintRatio("update", "(d) peak RSS of a 200 x 1 MiB update", "200 x 4 KiB", ratio, "<= 1.2");
    const bench::Ratio smallKiB = bench::detail::Summarise(small), bigKiB = bench::detail::Summarise(big);
    std::printf(
        "update: (d) peak RSS 200 x 4 KiB median %.1f MiB (IQR %.1f..%.1f), 200 x 1 MiB median %.1f MiB "
        "(IQR %.1f..%.1f)\n",
        smallKiB.median / 1024, smallKiB.q1 / 1024, smallKiB.q3 / 1024, bigKiB.median / 1024, bigKiB.q1 / 1024,
        bigKiB.q3 / 1024);
}

// The child of (d): one update with the application folder under `root`, then its exit status.
int RssChild(const fs::path& root) {
    engine::Debug::SetStderrEnabled(false);
    const UpdateRun run = RunUpdate(root, root / ("persistent-" + std::to_string(getpid())), false);
    fs::remove_all(root / ("persistent-" + std::to_string(getpid())));
    return run.ok ? 0 : 1;
}

// (r): the share of the bytes a restart fetches after an interruption at 90 %.
void BenchResume(const fs::path& root, const fs::path& www, const Nginx& nginx) {
    const Scenario s{"big", 200, 1024 * 1024};
    if (!fs::exists(www / s.name / "res")) {
        WriteProject(root / ("project-" + s.name), &s);
        if (!Pack(root / ("project-" + s.name), {}, www / s.name / "res", "1.0.1")) return;
    }
    PublishUrlList(www, nginx, s);
    std::vector<double> shares;
    bool failed = false;
    for (int run = 0; run < 5; ++run) {
        const UpdateRun first = RunUpdate(root, root / "persistent-resume", false, s.bundles * 9 / 10);
        const UpdateRun second = RunUpdate(root, root / "persistent-resume", false, 0, true);
        failed = failed || !first.ok || !second.ok;
        const double total = static_cast<double>(s.bundles) * static_cast<double>(s.bytes);
        shares.push_back(static_cast<double>(second.bytes) / total);
    }
    engine::Debug::SetStderrEnabled(true);
    if (failed) {
        std::printf("update resume: a run did not finish\n");
        return;
    }
    bench::PrintRatio("update", "(r) restart after 90 % of 200 x 1 MiB: bytes fetched", "the whole update's bytes",
                      bench::detail::Summarise(shares), "<= 0.12");
    engine::Debug::SetStderrEnabled(false);
}

void BenchUpdates(const fs::path& root, const std::string& parts) {
    if (std::system("curl --version > /dev/null 2>&1") != 0) {
        std::printf("update: skipped, curl is not installed\n");
        return;
    }
    const fs::path www = root / "www";
    fs::create_directories(www);
    Nginx nginx(root / "nginx", www);
    if (!nginx.running()) {
        std::printf("update: skipped, nginx could not start (see %s)\n", (root / "nginx/error.log").c_str());
        return;
    }
    WriteProject(root / "project-v1", nullptr);
    WriteText(root / "app/app.json",
              R"({"identifier": "com.example.bench", "servers": {"velmoraConfig": ")" + nginx.Host() + R"("}})");
    if (!Pack(root / "project-v1", root / "app/packaged", {}, "1.0.0")) return;
    engine::Debug::SetStderrEnabled(false);

    if (parts.find('d') != std::string::npos) BenchPeakMemory(root, www, nginx);
    if (parts.find('r') != std::string::npos) BenchResume(root, www, nginx);
    const Scenario scenarios[] = {{"big", 200, 1024 * 1024}, {"small", 10000, 4096}};
    for (const Scenario& s : scenarios) {
        if (parts.find(s.name == "big" ? 'a' : 'b') == std::string::npos) continue;
        WriteProject(root / ("project-" + s.name), &s);
        if (!Pack(root / ("project-" + s.name), {}, www / s.name / "res", "1.0.1")) return;
        PublishUrlList(www, nginx, s);
        const bool paced = s.name == "small";
        bool failed = false;
        std::vector<double> frameRatios, downloadRatios;
        double lastCurl = 0;
        const auto curl = [&] { return lastCurl = RunCurl(nginx, root, s); };
        const auto update = [&] {
            const UpdateRun run = RunUpdate(root, root / "persistent", paced);
            failed = failed || !run.ok;
            frameRatios.push_back(run.downloadFrames / std::ceil(s.bundles / 5.0));
            if (lastCurl > 0) downloadRatios.push_back(run.downloadSeconds / lastCurl);
            return run.seconds;
        };
        bench::RatioOptions options;
        options.pinToOneCore = false;  // curl and the transfer worker run beside the frame loop
        options.minPairs = paced ? 4 : 8;
        options.maxPairs = paced ? 6 : 16;
        options.budgetSeconds = paced ? 90 : 60;
        const bench::Ratio wall = bench::MeasureRatioOfRuns(curl, update, options);
        engine::Debug::SetStderrEnabled(true);
        if (failed) {
            std::printf("update %s: the update did not finish\n", s.name.c_str());
            return;
        }
        if (!paced) {
            bench::PrintRatio("update", "(a) 200 x 1 MiB update wall time", "curl --parallel-max 5", wall, "<= 1.0");
            bench::PrintRatio("update", "(a)   of which the download passes", "curl --parallel-max 5",
                              bench::detail::Summarise(downloadRatios), "reported");
        } else {
            bench::PrintRatio("update", "(b) 10 000 x 4 KiB update wall time (60 frames/s)", "curl --parallel-max 5",
                              wall, "<= 3");
            bench::PrintRatio("update", "(b) 10 000 x 4 KiB frames with downloads", "ceil(10000/5)",
                              bench::detail::Summarise(frameRatios), "reported");
        }
        engine::Debug::SetStderrEnabled(false);
    }
    engine::Debug::SetStderrEnabled(true);
}

// ---- (c) scale -------------------------------------------------------------------------------

constexpr int SCALE_BUNDLES = 50000;

// Wraps the serialized entries in a bundle under the asset name the manifest class defines, so
// LoadManifest can read it back by the same path as a downloaded manifest.
Bytes ManifestBundle(const std::vector<engine::AssetBundleManifest::BundleInfo>& infos) {
    const std::string text = engine::AssetBundleManifest::Serialize(infos);
    engine::AssetBundleBuilder builder("AssetBundles");
    builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                Bytes(text.begin(), text.end()), false);
    return builder.Build();
}

// Copies the bytes, opens them as a bundle and unloads it only after the manifest has been read
// from it. The "load" measurement below times all of this, the copy included.
std::shared_ptr<AssetBundles::Manifest> LoadManifest(const std::string& bytes) {
    auto manifest = std::make_shared<AssetBundles::Manifest>();
    auto bundle = engine::AssetBundle::LoadFromMemory(Bytes(bytes.begin(), bytes.end()));
    manifest->LoadFromAssetbundle(bundle);
    if (bundle) bundle->Unload(false);
    return manifest;
}

void BenchScale(const fs::path& root) {
    std::vector<engine::AssetBundleManifest::BundleInfo> local, host;
    std::string sizes;
    std::mt19937_64 random(5);
    for (int i = 0; i < SCALE_BUNDLES; ++i) {
        // Groups the names by hundreds, so 50 000 bundles spread over 500 directories: bundle
        // 12345 lies in content/part123.
        const std::string name =
            "content/part" + std::to_string(i / 100) + "/bundle" + std::to_string(i) + ".assetbundle";
        const engine::Hash128 hash(random(), random());
        local.push_back({name, hash, {}});
        // One bundle in ten changed on the server.
        host.push_back({name, i % 10 == 0 ? engine::Hash128(random(), random()) : hash, {}});
        // One "name,size" line per bundle with a size from 1 to 4096. The table therefore covers
        // all 50 000 names, while only the 5000 with a changed hash differ between the manifests.
        sizes += name + "," + std::to_string(1 + random() % 4096) + "\n";
    }
    const Bytes localBytes = ManifestBundle(local), hostBytes = ManifestBundle(host);
    const fs::path hostFile = root / "AssetBundles", sizeFile = root / "assetbundls_size.bytes";
    WriteText(hostFile, std::string(hostBytes.begin(), hostBytes.end()));
    WriteText(sizeFile, sizes);
    const auto localManifest = LoadManifest(std::string(localBytes.begin(), localBytes.end()));

    engine::Debug::SetStderrEnabled(false);
    // Each measured closure adds its result here and the test at the end reads it, so the
    // optimizer cannot drop the work as unused.
    std::size_t sink = 0;
    const std::string hostText = ReadText(hostFile), sizeText = ReadText(sizeFile);
    const auto hostManifest = LoadManifest(hostText);
    const auto timed = [](const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return Seconds(start);
    };
    const auto read = [&] { return timed([&] { sink += ReadText(hostFile).size() + ReadText(sizeFile).size(); }); };
    const auto compare = [&] { return timed([&] { sink += localManifest->CompareTo(hostManifest).size(); }); };
    // The updater moves the downloaded text into the parse; the copy that stands for it here is
    // made before the clock starts.
    const auto parse = [&] {
        std::string text = sizeText;
        return timed([&] {
            // Does the updater's sums in one go: the names that differ, the parsed table, then the
            // total size of those names. A name without an entry in the table adds nothing.
            const auto pending = localManifest->CompareTo(hostManifest);
            const auto table = SizeList::Parse(std::move(text));
            long long total = 0;
            for (const auto& name : pending)
                if (auto it = table.find(name); it != table.end()) total += it->second;
            sink += static_cast<std::size_t>(total);
        });
    };
    const auto sizeOnly = [&] {
        std::string text = sizeText;
        return timed([&] {
            const auto table = SizeList::Parse(std::move(text));
            sink += table.size();
        });
    };
    const auto load = [&] { return timed([&] { sink += LoadManifest(hostText)->get_Length(); }); };
    bench::RatioOptions options;
    options.budgetSeconds = 10;
    // All four ratios use the same reference as their first argument, so they can be read side by
    // side: the comparison and the parse are the two main parts of the first figure.
    const bench::Ratio whole = bench::MeasureRatioOfRuns(read, parse, options);
    const bench::Ratio comparison = bench::MeasureRatioOfRuns(read, compare, options);
    const bench::Ratio parsing = bench::MeasureRatioOfRuns(read, sizeOnly, options);
    const bench::Ratio loading = bench::MeasureRatioOfRuns(read, load, options);
    engine::Debug::SetStderrEnabled(true);
    const char* reference = "one read of both files";
    bench::PrintRatio("update", "(c) 50 000 bundles: comparison + size-list parse", reference, whole, "<= 3");
    bench::PrintRatio("update", "(c)   of which the manifest comparison", reference, comparison, "reported");
    bench::PrintRatio("update", "(c)   of which the size-list parse", reference, parsing, "reported");
    bench::PrintRatio("update", "(c)   the manifest's load from its bundle", reference, loading, "reported");
    if (sink == 42) std::printf(" ");
}

// Average time of one Update call with `cached` bundles held by the manager. Building and
// registering the bundles happens before the clock starts, so the larger setup for 10 000 does not
// enter the figure.
double ManagerFrameCost(int cached) {
    ResetProcessState();
    auto* manager = AssetBundles::AssetBundleManager::Instance();
    for (int i = 0; i < cached; ++i) {
        engine::AssetBundleBuilder builder("b" + std::to_string(i));
        builder.Add("Assets/AssetsPackage/B" + std::to_string(i) + ".bytes", engine::TextAsset::StaticTypeName(),
                    Bytes{1, 2, 3}, false);
        const std::string name = "cached/b" + std::to_string(i) + ".assetbundle";
        manager->AddAssetBundleCache(name, engine::AssetBundle::LoadFromMemory(builder.Build()));
        manager->SetAssetBundleResident(name, true);
    }
    // A single call is too short for the clock to resolve well, so a million are timed together:
    // 0.05 seconds in total would be 50 ns per frame.
    constexpr int FRAMES = 1000000;
    const auto start = Clock::now();
    for (int f = 0; f < FRAMES; ++f) manager->Update();
    const double perFrame = Seconds(start) / FRAMES;
    ResetProcessState();
    return perFrame;
}

void BenchManagerFrames() {
    bench::RatioOptions options;
    options.minPairs = 6;
    options.budgetSeconds = 30;
    const bench::Ratio r =
        bench::MeasureRatioOfRuns([] { return ManagerFrameCost(10); }, [] { return ManagerFrameCost(10000); }, options);
    bench::PrintRatio("update", "(c) bundle manager per-frame cost, 10 000 cached", "10 cached", r, "<= 1.1");
}

}  // namespace

// `update [PARTS]`: PARTS picks among a, b, c, d (default all).
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--rss-child") return RssChild(argv[2]);
    const std::string parts = argc > 1 ? argv[1] : "abcdr";
    const fs::path root = fs::temp_directory_path() / ("gameshell-bench-update-" + std::to_string(getpid()));
    fs::create_directories(root);
    if (parts.find_first_of("abdr") != std::string::npos) BenchUpdates(root, parts);
    if (parts.find('c') != std::string::npos) {
        BenchScale(root);
        BenchManagerFrames();
    }
    fs::remove_all(root);
    return 0;
}
