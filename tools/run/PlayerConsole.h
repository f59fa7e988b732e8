#pragma once
// PlayerConsole: what the player shows on the terminal while it runs. Every frame it reads the
// update driver's state on the launch screen: status lines as they change, the download progress
// (DownloadProgress) while bundles arrive, and at the end a summary of the run. Log lines go to
// the log file; on the terminal only warnings and errors, or every line with `verbose`.
// Main thread only (a frame callback).
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "tools/run/DownloadProgress.h"

class AssetbundleUpdater;

namespace tools {

class PlayerConsole {
public:
    // Moments of the run saved as PNG files into `folder` (none when empty): "prompt.png" when the
    // notice dialog first shows a notice, "download.png" once half of the download is done, "game.png" a
    // second after the game started. `gameSeconds` > 0 ends the run that long after the start.
    struct Moments {
        std::string folder;
        double gameSeconds = 0;
    };

    struct Summary {
        std::string resVersionBefore;
        std::string resVersionAfter;
        int bundles = 0;
        std::int64_t bytes = 0;
        bool gameStarted = false;
        double seconds = 0;
        std::vector<std::string> screenshots;
    };

    PlayerConsole(std::ostream& out, bool terminal, bool verbose, Moments moments);
    ~PlayerConsole();
    PlayerConsole(const PlayerConsole&) = delete;
    PlayerConsole& operator=(const PlayerConsole&) = delete;

    // Reads the state once; the frame callback calls it.
    void Poll();
    // Closes the progress line and writes the summary; `reason` (when not empty) says how the
    // run ended ("stopped by SIGINT", "--seconds 5 reached before the game started").
    void Finish(std::int64_t frames, const std::string& reason = {});
    const Summary& summary() const { return summary_; }

private:
    void ReadUpdater(AssetbundleUpdater& updater);
    void Capture(const char* name);
    void CaptureMoments(const DownloadProgress::Sample* sample);

    std::ostream& out_;
    bool terminal_;
    DownloadProgress progress_;
    std::chrono::steady_clock::time_point start_;
    engine::Ref<AssetbundleUpdater> updater_;
    std::string lastStatus_;
    Moments moments_;
    bool promptShot_ = false;
    bool downloadShot_ = false;
    bool gameShot_ = false;
    double gameStartedAt_ = -1;
    Summary summary_;
    int frameCallback_ = -1;
    int logSink_ = -1;
};

}  // namespace tools
