/*
 * Follows a run of the player from a callback after each frame and reports it as text. Poll finds
 * the updater, ReadUpdater copies its state into summary_ and feeds progress_, and CaptureMoments
 * then acts on summary_.gameStarted to take screenshots and to end a timed run. All times are
 * seconds since start_, on the steady clock. Finish prints what summary_ has gathered, so it
 * belongs after the last frame.
 */
#include "tools/run/PlayerConsole.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/LogText.h"
#include "launch/UINoticeTip.h"
#include "update/AssetbundleUpdater.h"
#include "update/ContentRollback.h"
#include "update/ContentStartWatch.h"
#include "update/UpdateOutcome.h"

namespace tools {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool ShownOnTerminal(engine::LogType type, bool verbose) { return verbose || type != engine::LogType::Log; }

}  // namespace

// While this object lives, its sink replaces the stderr output of Debug, which would otherwise
// show the same lines twice. The frame callback holds `this`, so the object must stay at one
// address until the destructor removes the callback.
PlayerConsole::PlayerConsole(std::ostream& out, bool terminal, bool verbose, Moments moments)
    : out_(out),
      terminal_(terminal),
      progress_(out, terminal),
      start_(std::chrono::steady_clock::now()),
      moments_(std::move(moments)) {
    engine::Debug::SetStderrEnabled(false);
    logSink_ = engine::Debug::AddSink([verbose](engine::LogType type, std::string_view line) {
        if (!ShownOnTerminal(type, verbose)) return;
        // The view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    frameCallback_ = engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame, [this] { Poll(); });
}

// Undoes the constructor: the callback goes first, as it would call Poll on a destroyed object,
// and stderr output returns once the sink is gone.
PlayerConsole::~PlayerConsole() {
    engine::Engine::RemoveFrameCallback(frameCallback_);
    engine::Debug::RemoveSink(logSink_);
    engine::Debug::SetStderrEnabled(true);
}

void PlayerConsole::Poll() {
    // The game may remove the loading screen, and the updater with it, once it runs.
    if (updater_.IsNull() && !summary_.gameStarted) {
        updater_ = engine::Ref<AssetbundleUpdater>(engine::Object::FindObjectOfType<AssetbundleUpdater>(true));
    }
    if (AssetbundleUpdater* updater = updater_.Get()) ReadUpdater(*updater);
    // Runs without an updater too: the game.png delay and the gameSeconds limit must go on
    // counting after the loading screen is gone.
    CaptureMoments(nullptr);
}

void PlayerConsole::ReadUpdater(AssetbundleUpdater& updater) {
    const AssetbundleUpdater::DownloadState state = updater.GetDownloadState();
    // Keeps the first version that is not empty, while resVersionAfter follows the current one;
    // Finish prints an arrow when they differ.
    if (summary_.resVersionBefore.empty()) summary_.resVersionBefore = updater.get_clientResVersion();
    summary_.resVersionAfter = updater.get_clientResVersion();
    // Updated content counts as started once its start is confirmed (or the old content has
    // started again after a rollback).
    summary_.gameStarted = updater.get_gameStarted() && !ContentStartWatch::Pending();
    // After a rollback the restored version is reported in place of the one the updater gives.
    if (UpdateOutcome::Get() == UpdateResult::RolledBack && !ContentRollback::RestoredVersion().empty()) {
        summary_.resVersionAfter = ContentRollback::RestoredVersion();
    }
    if (state.statusText != lastStatus_ && !state.statusText.empty()) {
        lastStatus_ = state.statusText;
        if (!progress_.started())
            out_ << "status: " << engine::LogText::Printable(state.statusText) << '\n' << std::flush;
    }
    // Once the progress line has started, updates go on after isDownloading turns false, so the
    // final counts are still drawn and the line can be closed.
    if (state.totalDownloadCount > 0 && (state.isDownloading || progress_.started())) {
        DownloadProgress::Sample sample;
        sample.bytes = state.bytefinish;
        // The size is scaled by 1024 to match the byte count: 1536 becomes 1572864. The cast comes
        // first, so the product is 64 bits wide.
        sample.totalBytes = static_cast<std::int64_t>(state.downloadSize) * 1024;
        sample.files = state.finishedDownloadCount;
        sample.totalFiles = state.totalDownloadCount;
        sample.fraction = state.progress;
        progress_.Update(sample, SecondsSince(start_));
        summary_.bundles = state.finishedDownloadCount;
        summary_.bytes = state.bytefinish;
        if (!state.isDownloading && state.finishedDownloadCount >= state.totalDownloadCount)
            progress_.Finish(SecondsSince(start_));
        if (state.isDownloading && sample.fraction >= 0.5) CaptureMoments(&sample);
    }
}

// `sample` is given only while a download is at least half done, and null otherwise. Each flag is
// set before its Capture, so a failed screenshot is not tried again in the next frame.
void PlayerConsole::CaptureMoments(const DownloadProgress::Sample* sample) {
    const double now = SecondsSince(start_);
    if (sample && !downloadShot_) {
        downloadShot_ = true;
        Capture("download.png");
    }
    if (!promptShot_ && UINoticeTip::HasInstance() && UINoticeTip::Instance()->get_IsShowing()) {
        promptShot_ = true;
        Capture("prompt.png");
    }
    // The start time is latched once. With a start at 12.0 s and gameSeconds 5, game.png is due
    // from 13.0 s and Quit is called from 17.0 s; with gameSeconds 0.5, Quit is called before
    // game.png is due.
    if (summary_.gameStarted && gameStartedAt_ < 0) gameStartedAt_ = now;
    if (gameStartedAt_ >= 0 && !gameShot_ && now - gameStartedAt_ >= 1.0) {
        gameShot_ = true;
        Capture("game.png");
    }
    if (gameStartedAt_ >= 0 && moments_.gameSeconds > 0 && now - gameStartedAt_ >= moments_.gameSeconds) {
        engine::Engine::Quit();
    }
}

void PlayerConsole::Capture(const char* name) {
    if (moments_.folder.empty()) return;
    const std::string path = moments_.folder + "/" + name;
    std::error_code ec;
    // A folder that cannot be created is not reported here; the path enters the summary only when
    // the capture itself succeeds.
    std::filesystem::create_directories(moments_.folder, ec);
    if (engine::ScreenCapture::CaptureScreenshot(path)) summary_.screenshots.push_back(path);
}

void PlayerConsole::Finish(std::int64_t frames, const std::string& reason) {
    progress_.Finish(SecondsSince(start_));
    summary_.seconds = SecondsSince(start_);
    out_ << "run: " << frames << " frames in " << fmt::format("{:.1f}", summary_.seconds) << " s";
    // An empty version means none was ever read from an updater, so the content, download and game
    // parts are left out.
    if (!summary_.resVersionBefore.empty()) {
        out_ << "; content " << engine::LogText::Printable(summary_.resVersionBefore);
        if (summary_.resVersionAfter != summary_.resVersionBefore)
            out_ << " -> " << engine::LogText::Printable(summary_.resVersionAfter);
        out_ << "; " << summary_.bundles << " bundles, " << DownloadProgress::Bytes(summary_.bytes) << " fetched";
        if (const auto outcome = UpdateOutcome::Text(UpdateOutcome::Get()); !outcome.empty()) {
            out_ << "; update: " << outcome;
            if (!UpdateOutcome::Reason().empty()) out_ << " (" << UpdateOutcome::Reason() << ")";
        }
        out_ << (summary_.gameStarted ? "; game started" : "; game not started");
    }
    if (!reason.empty()) out_ << "; " << reason;
    out_ << '\n';
    for (const auto& path : summary_.screenshots) out_ << "screenshot: " << path << '\n';
    out_ << std::flush;
}

}  // namespace tools
