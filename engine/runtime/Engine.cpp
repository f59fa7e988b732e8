/*
 * Runs the engine's frames one at a time over a single EngineState that the static methods share.
 * Run repeats Step in real time, and Step takes one frame through its phases, calling the other
 * engine systems in a fixed order with the registered callbacks in between. A quit request is only
 * a flag while a frame is running: Step completes it after the last phase, and Run sees it before
 * starting another frame. Reset replaces the shared state, which also makes a new Run possible
 * after a quit.
 */
#include "engine/runtime/Engine.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Component.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/effects/EffectTypes.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Input.h"
#include "engine/runtime/LoadOperation.h"
#include "engine/runtime/RoutineScheduler.h"
#include "engine/runtime/Time.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Run falls back to this for a target of 0 or less, which also keeps its 1.0 / fps from dividing
// by zero.
constexpr int DEFAULT_FRAME_RATE = 60;

struct FrameCallback {
    int id;
    FramePhase phase;
    std::function<void()> call;
};

struct EngineState {
    bool inFrame = false;
    bool quitRequested = false;
    bool quitDone = false;
    bool paused = false;
    bool focused = true;
    int targetFrameRate = -1;
    // Frame and quit callbacks draw ids from this one counter, so an id from one list matches
    // nothing in the other. It starts at 1 again after Reset, so ids handed out earlier must not
    // be used afterwards.
    int nextId = 1;
    std::vector<FrameCallback> callbacks;
    std::vector<std::pair<int, std::function<void()>>> quitCallbacks;
};

EngineState& E() {
    static EngineState e;
    return e;
}

// An exception stops here and is logged with the label in front, so the callbacks after the
// failing one still run.
void Guarded(const std::function<void()>& call, const char* what) {
    try {
        call();
    } catch (const std::exception& ex) {
        Debug::LogException(std::string(what) + ": " + ex.what());
    } catch (...) {
        Debug::LogException(std::string(what) + ": unknown exception");
    }
}

// Works on a copy of the matching callbacks, because a callback may add or remove others and so
// change the vector. One added during the pass first runs the next time its phase comes; one
// removed during the pass still runs this once.
void RunCallbacks(FramePhase phase) {
    std::vector<FrameCallback> due;
    for (auto& cb : E().callbacks)
        if (cb.phase == phase) due.push_back(cb);
    for (auto& cb : due) Guarded(cb.call, "frame callback");
}

void FinishQuit() {
    EngineState& e = E();
    if (e.quitDone) return;
    // Set before anything is notified: a handler that calls Quit again comes back here and returns
    // at once, instead of starting a second round.
    e.quitDone = true;
    detail::Lifecycle::Broadcast([](Component& c) { c.OnApplicationQuit(); }, "OnApplicationQuit");
    // Copied for the same reason as in RunCallbacks; a quit callback added from here on is not
    // called for this quit.
    auto callbacks = e.quitCallbacks;
    for (auto& [id, cb] : callbacks) Guarded(cb, "quit callback");
}

}  // namespace

void Engine::Step(double unscaledDelta) {
    EngineState& e = E();
    if (e.inFrame) {
        Debug::LogError("Engine::Step called from inside a frame; ignored");
        return;
    }
    // Registration happens on every step, ahead of the frame's work. Reset registers only the core
    // and audio types itself, so the animation, timeline and effect types come back with the next
    // step.
    RegisterCoreTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterTimelineTypes();
    RegisterEffectTypes();
    e.inFrame = true;
    // 1-2. Time and input.
    Time::BeginFrame(unscaledDelta);
    Input::ReadFrame();
    LoadOperation::AdvanceAll();
    RunCallbacks(FramePhase::EarlyUpdate);
    // 3. Fixed steps with their routines. New components get Start before their first fixed
    // step too, so no component sees FixedUpdate before Start.
    while (Time::BeginFixedStep()) {
        // Inside the loop, so a component created during one fixed step is started before the next
        // one.
        detail::Lifecycle::RunStarts();
        detail::Lifecycle::RunFixedUpdate();
        detail::RoutineScheduler::Run(RoutinePhase::FixedUpdate);
    }
    Time::EndFixedSteps();
    // 4-7.
    detail::Lifecycle::RunStarts();
    detail::Lifecycle::RunUpdate();
    detail::RoutineScheduler::Run(RoutinePhase::AfterUpdate);
    // Tweens, then clips and timelines (which win where they animate the same property).
    TweenManager::Update(static_cast<float>(Time::deltaTime()), static_cast<float>(Time::unscaledDeltaTime()));
    Animation::AdvanceAll(static_cast<float>(Time::deltaTime()), static_cast<float>(Time::unscaledDeltaTime()));
    PlayableDirector::AdvanceAll(static_cast<float>(Time::deltaTime()), static_cast<float>(Time::unscaledDeltaTime()));
    RunCallbacks(FramePhase::PreLateUpdate);
    detail::Lifecycle::RunLateUpdate();
    // 8-10.
    RunCallbacks(FramePhase::Render);
    detail::RoutineScheduler::Run(RoutinePhase::EndOfFrame);
    // Audio after every script of the frame, before sources destroyed this frame go: the block
    // hears what the frame set up.
    AudioMixer::MixFrame(Time::unscaledDeltaTime());
    detail::Lifecycle::ProcessDestroys();
    RunCallbacks(FramePhase::PostFrame);
    // Cleared before FinishQuit, so quit handlers run outside the frame and InFrame() is false for
    // them.
    e.inFrame = false;
    if (e.quitRequested) FinishQuit();
}

// Returns 0 at once if a quit was requested earlier and Reset has not run since. Limits are tested
// only between frames: maxFrames = 3 gives exactly three frames, while the last frame may end
// after maxSeconds.
std::int64_t Engine::Run(const RunLimits& limits) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto last = start;
    std::int64_t frames = 0;
    while (!E().quitRequested) {
        if (limits.maxFrames > 0 && frames >= limits.maxFrames) break;
        const auto frameStart = clock::now();
        if (limits.maxSeconds > 0 && std::chrono::duration<double>(frameStart - start).count() >= limits.maxSeconds)
            break;
        // Read anew for each frame, so a changed target applies from the next frame on.
        const int fps = E().targetFrameRate > 0 ? E().targetFrameRate : DEFAULT_FRAME_RATE;
        // The first frame counts as one nominal frame, so it does not start at zero time.
        double dt = frames == 0 ? 1.0 / fps : std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        Step(dt);
        ++frames;
        // The wait is measured from the frame's start, so work counts towards it. At 50 fps a
        // frame lasts 20 ms: 5 ms of work leaves 15 ms of sleep, while 30 ms of work leaves none
        // and the next delta becomes about 30 ms.
        std::this_thread::sleep_until(
            frameStart + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps)));
    }
    return frames;
}

void Engine::Quit() {
    E().quitRequested = true;
    if (!E().inFrame) FinishQuit();
}

bool Engine::IsQuitRequested() { return E().quitRequested; }
bool Engine::HasQuit() { return E().quitDone; }

int Engine::AddQuitCallback(std::function<void()> callback) {
    int id = E().nextId++;
    E().quitCallbacks.emplace_back(id, std::move(callback));
    return id;
}

void Engine::RemoveQuitCallback(int id) {
    std::erase_if(E().quitCallbacks, [id](auto& e) { return e.first == id; });
}

void Engine::SetTargetFrameRate(int fps) { E().targetFrameRate = fps; }
int Engine::GetTargetFrameRate() { return E().targetFrameRate; }

int Engine::AddFrameCallback(FramePhase phase, std::function<void()> callback) {
    int id = E().nextId++;
    E().callbacks.push_back({id, phase, std::move(callback)});
    return id;
}

void Engine::RemoveFrameCallback(int id) {
    std::erase_if(E().callbacks, [id](auto& c) { return c.id == id; });
}

// Only tells the components; Step and Run do not read this flag, so frames go on while paused.
void Engine::SetPaused(bool paused) {
    if (E().paused == paused) return;
    E().paused = paused;
    detail::Lifecycle::Broadcast([paused](Component& c) { c.OnApplicationPause(paused); }, "OnApplicationPause");
}

void Engine::SetFocused(bool focused) {
    if (E().focused == focused) return;
    E().focused = focused;
    detail::Lifecycle::Broadcast([focused](Component& c) { c.OnApplicationFocus(focused); }, "OnApplicationFocus");
}

bool Engine::InFrame() { return E().inFrame; }

void Engine::Reset() {
    LoadOperation::Reset();
    Resources::Reset();
    SceneManager::Reset();
    detail::RoutineScheduler::Clear();
    detail::Lifecycle::Reset();
    Time::Reset();
    Input::Reset();
    EngineState& e = E();
    // Drops the callbacks without calling them, and clears the quit and in-frame flags. It comes
    // after the scene and lifecycle resets, so code they run still finds the old callback lists.
    e = EngineState{};
    AudioMixer::Reset();
    AudioListener::ResetGlobals();
    TweenManager::Reset();
    RegisterCoreTypes();
    RegisterAudioTypes();
}

}  // namespace engine
