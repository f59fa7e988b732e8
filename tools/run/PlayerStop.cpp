/*
 * Turns SIGINT and SIGTERM into one stored number that a PostFrame callback polls. The handler
 * only stores, because logging and quitting are not async-signal-safe; the callback does both from
 * the frame loop. The number stays set after the quit, so the exit status can still be derived
 * from it.
 */
#include "tools/run/PlayerStop.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"

namespace tools {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int sig) {
    int none = 0;
    // The exchange succeeds only while the value is 0, so the first signal is kept and a second
    // SIGINT (2) exits with 130.
    if (!received.compare_exchange_strong(none, sig)) _exit(128 + sig);
}

}  // namespace

struct PlayerStop::Saved {
    struct sigaction interrupt {};
    struct sigaction terminate {};
};

PlayerStop::PlayerStop() : saved_(std::make_unique<Saved>()) {
    // Cleared before the handlers go in, or a signal arriving just then would be lost.
    received.store(0);
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: the worker threads' reads and waits must not fail for a signal
    // that only asks the main thread to stop.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &saved_->interrupt);
    sigaction(SIGTERM, &action, &saved_->terminate);
    frameCallback_ = engine::Engine::AddFrameCallback(engine::FramePhase::PostFrame, [this] {
        if (received.load() == 0 || engine::Engine::IsQuitRequested()) return;
        engine::Debug::Log("run: " + signalName() + " received; stopping at the end of the frame");
        engine::Engine::Quit();
    });
}

PlayerStop::~PlayerStop() {
    // The callback captures this, so it must not outlive the object.
    engine::Engine::RemoveFrameCallback(frameCallback_);
    sigaction(SIGINT, &saved_->interrupt, nullptr);
    sigaction(SIGTERM, &saved_->terminate, nullptr);
}

int PlayerStop::signal() const { return received.load(); }

std::string PlayerStop::signalName() const {
    switch (received.load()) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return {};
    }
}

}  // namespace tools
