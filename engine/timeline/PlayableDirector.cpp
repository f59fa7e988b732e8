/*
 * Runs a timeline asset on a scene object. Building the graph resolves the clips' assets and makes
 * one mixer per output track; AdvanceAll then moves the time of the registered directors that are
 * playing, and EvaluateAt hands each unmuted track's clips to its mixer. Play, Pause, Resume and
 * Stop change the state and raise events, while Evaluate poses the timeline without playing it.
 * Mixers and listeners can call back into the director in the middle of a frame, so the graph, the
 * listener list and the director list are all handled with that in mind.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"
#include "engine/timeline/TimelineFormat.h"

namespace engine {

namespace {

// Holds plain pointers without ownership: OnEnable adds a director, OnDisable and the destructor
// take it out.
std::vector<PlayableDirector*>& Directors() {
    static std::vector<PlayableDirector*> list;
    return list;
}

// Matches the exact TrackTypeName strings, so a renamed track type would fall through to the empty
// type name.
const char* TypeOfAsset(const TrackAsset& track) {
    const std::string_view type = track.TrackTypeName();
    if (type == "AnimationTrack") return "AnimationClip";
    if (type == "AudioTrack") return "AudioClip";
    return "";
}

// Logs an exception and swallows it, so one failing mixer or listener does not keep the ones after
// it from running.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("PlayableDirector ") + what + " failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string("PlayableDirector ") + what + " failed");
    }
}

}  // namespace

PlayableDirector::~PlayableDirector() { std::erase(Directors(), this); }

void PlayableDirector::SetPlayableAsset(std::shared_ptr<TimelineAsset> asset) {
    // The old graph goes before asset_ changes, because DestroyGraph pairs its mixers with the
    // tracks of the asset they were built from.
    if (graphBuilt_) DestroyGraph();
    asset_ = std::move(asset);
    state_ = PlayState::Paused;
}

// Negative and non-finite times become 0; there is no upper limit here. Nothing is posed until the
// next evaluation.
void PlayableDirector::SetTime(double seconds) { time_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0; }

void PlayableDirector::Play() {
    if (!asset_) {
        Debug::LogWarning("PlayableDirector.Play: no timeline asset");
        return;
    }
    if (!graphBuilt_) {
        // A time set before Play is kept; initialTime is used only when the time is still 0.
        if (state_ != PlayState::Playing && time_ <= 0) time_ = initialTime;
        BuildGraph();
    }
    // Calling Play while playing can rebuild a missing graph but raises no second played event.
    if (state_ == PlayState::Playing) return;
    state_ = PlayState::Playing;
    Raise(0);
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> asset) {
    SetPlayableAsset(std::move(asset));
    Play();
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Paused;
    // Tracks that sound or signal hear a frame that does not play.
    if (graphBuilt_) EvaluateAt(time_, false, false, 0);
    Raise(1);
}

void PlayableDirector::Resume() {
    if (graphBuilt_ && state_ == PlayState::Paused) {
        state_ = PlayState::Playing;
        Raise(0);
    }
}

void PlayableDirector::Stop() {
    // Read before the teardown clears it: stopping an idle director still resets the time but
    // raises no event. The event comes last, when the graph is gone and the time is reset, so a
    // listener may start the director again.
    const bool wasActive = graphBuilt_ || state_ == PlayState::Playing;
    state_ = PlayState::Paused;
    if (graphBuilt_) DestroyGraph();
    time_ = initialTime;
    if (wasActive) Raise(2);
}

void PlayableDirector::Evaluate() {
    if (!asset_) return;
    if (!graphBuilt_) BuildGraph();
    // Passing playing as false also leaves firstFrame_ set, so the first frame really played after
    // scrubbing is still reported as the first.
    EvaluateAt(time_, false, false, 0);
}

void PlayableDirector::RebuildGraph() {
    if (graphBuilt_) DestroyGraph();
    if (asset_) BuildGraph();
}

void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* object) {
    if (!track) return;
    // A weak reference: the binding does not keep the object alive. Passing null removes the
    // entry, after which BindingOf falls back to the path stored under the track's name.
    if (object) bindings_[track] = object->weak_from_this();
    else bindings_.erase(track);
}

void PlayableDirector::SetGenericBinding(std::string_view trackName, Object* object) {
    if (TrackAsset* track = asset_ ? asset_->FindTrack(trackName) : nullptr) SetGenericBinding(track, object);
    else Debug::LogWarning("PlayableDirector.SetGenericBinding: no track named '" + std::string(trackName) + "'");
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    auto it = bindings_.find(track);
    if (it == bindings_.end()) return nullptr;
    auto locked = it->second.lock();
    // An object can be destroyed while something still holds a reference to it, so a successful
    // lock alone is not enough.
    return locked && !locked->IsDestroyed() ? locked.get() : nullptr;
}

Object* PlayableDirector::BindingOf(const TrackAsset& track) const {
    if (Object* bound = GetGenericBinding(&track)) return bound;
    auto path = bindingPaths_.find(track.name);
    if (path == bindingPaths_.end() || !gameObject()) return nullptr;
    // An empty path means the director's own object; other paths are looked up from it on every
    // call, so the result follows changes in the scene.
    return path->second.empty() ? gameObject() : gameObject()->FindChild(path->second);
}

void PlayableDirector::SetReferenceValue(std::string name, std::shared_ptr<Object> value) {
    references_[std::move(name)] = std::move(value);
}

std::shared_ptr<Object> PlayableDirector::GetReferenceValue(std::string_view name) const {
    auto it = references_.find(name);
    return it == references_.end() ? nullptr : it->second;
}

void PlayableDirector::ClearReferenceValue(std::string_view name) {
    if (auto it = references_.find(name); it != references_.end()) references_.erase(it);
}

void PlayableDirector::ResolveAssets() {
    for (const auto& track : asset_->GetOutputTracks())
        for (TimelineClip& clip : track->clips()) {
            // Clips that already have an asset are skipped. For the rest the director's own
            // reference table comes before the loaded assets, so a reference value can stand in
            // for a loaded asset of the same name.
            if (clip.asset || clip.assetName.empty()) continue;
            clip.asset = GetReferenceValue(clip.assetName);
            if (!clip.asset) clip.asset = TimelineAsset::ResolveAsset(clip.assetName, TypeOfAsset(*track));
            if (!clip.asset)
                Debug::LogWarning("PlayableDirector: track '" + track->name + "' names the asset '" + clip.assetName +
                                  "', which is not loaded");
        }
}

void PlayableDirector::BuildGraph() {
    ResolveAssets();
    mixers_.clear();
    // Mixer i belongs to output track i; the start, frame and stop loops all rely on this shared
    // index. Every mixer exists before the first one is started.
    for (const auto& track : asset_->GetOutputTracks()) mixers_.push_back(track->CreateMixer());
    graphBuilt_ = true;
    firstFrame_ = true;
    const auto& tracks = asset_->GetOutputTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        Guarded("track start", [&] { mixers_[i]->OnGraphStart(*this, BindingOf(*tracks[i])); });
}

void PlayableDirector::DestroyGraph() {
    // The flag is cleared and the mixers are moved out before any OnGraphStop runs, so a stop
    // handler that calls back in finds no graph to tear down twice.
    graphBuilt_ = false;
    auto mixers = std::move(mixers_);
    mixers_.clear();
    if (!asset_) return;
    const auto& tracks = asset_->GetOutputTracks();
    for (std::size_t i = 0; i < tracks.size() && i < mixers.size(); ++i)
        Guarded("track stop", [&] { mixers[i]->OnGraphStop(*this, BindingOf(*tracks[i])); });
    // During a frame the mixer that led here may still be inside ProcessFrame, so the mixers are
    // parked in retired_ rather than freed under it.
    if (evaluating_ > 0)
        for (auto& m : mixers) retired_.push_back(std::move(m));
}

void PlayableDirector::EvaluateAt(double previous, bool playing, bool wrapped, float delta) {
    if (!asset_ || !graphBuilt_) return;
    // Keep the asset while mixers run: a signal may change or stop this director.
    const std::shared_ptr<TimelineAsset> asset = asset_;
    const auto& tracks = asset->GetOutputTracks();
    FrameInfo frame;
    frame.time = time_;
    frame.previousTime = previous;
    frame.deltaTime = delta;
    frame.playing = playing;
    frame.firstFrame = firstFrame_ && playing;
    frame.wrapped = wrapped;
    frame.duration = asset->duration();
    if (playing) firstFrame_ = false;
    // Kept alive through the frame: a listener may destroy the director.
    const std::shared_ptr<Object> keep = shared_from_this();
    ++evaluating_;
    // graphBuilt_ and the mixer count are tested on every pass, because a mixer or a signal
    // listener may have stopped the director or rebuilt its graph during the previous one.
    for (std::size_t i = 0; i < tracks.size() && i < mixers_.size() && graphBuilt_; ++i) {
        // A muted track gets no frames, though its mixer is still started and stopped with the
        // graph.
        if (tracks[i]->muted) continue;
        frame.inputs = tracks[i]->Inputs(frame.time, frame.duration);
        TrackMixer* mixer = mixers_[i].get();
        Guarded("track frame", [&] { mixer->ProcessFrame(*this, BindingOf(*tracks[i]), frame); });
    }
    // Evaluations can nest, for instance when a signal listener calls Pause. Parked mixers are
    // freed only when the outermost one is done.
    if (--evaluating_ == 0) retired_.clear();
}

void PlayableDirector::Advance(float delta) {
    const double previous = time_;
    const double length = duration();
    time_ += delta;
    bool wrapped = false, ended = false;
    if (time_ >= length) {
        switch (extrapolationMode) {
            case DirectorWrapMode::Loop:
                if (length > 0) {
                    // With a length of 10, a time of 9.75 and a delta of 0.5, the time reaches
                    // 10.25 and becomes 0.25. The mixers get 9.75 as the previous time and the
                    // wrapped flag, which tells them that the time went round and did not jump
                    // back.
                    time_ = std::fmod(time_, length);
                    wrapped = true;
                } else {
                    time_ = 0;
                }
                break;
            // Hold stays in the playing state, so the last moment is evaluated again every frame
            // until someone pauses or stops it.
            case DirectorWrapMode::Hold: time_ = length; break;
            case DirectorWrapMode::None:
                time_ = length;
                ended = true;
                break;
        }
    }
    EvaluateAt(previous, true, wrapped, delta);
    // The final frame is evaluated at the full length before stopping. The state is tested again
    // because a listener may have paused or stopped the director during that frame.
    if (ended && state_ == PlayState::Playing) Stop();
}

void PlayableDirector::AdvanceAll(float scaledDelta, float unscaledDelta) {
    // Walks a copy, since advancing a director can enable, disable or destroy others. The lookup
    // in the live list comes before the pointer is used, so one removed meanwhile is skipped; one
    // added meanwhile waits for the next call.
    const std::vector<PlayableDirector*> list = Directors();
    for (PlayableDirector* d : list) {
        if (std::find(Directors().begin(), Directors().end(), d) == Directors().end()) continue;
        if (d->state_ != PlayState::Playing || !d->isActiveAndEnabled()) continue;
        switch (d->timeUpdateMode) {
            case DirectorUpdateMode::Manual: continue;
            case DirectorUpdateMode::GameTime: d->Advance(scaledDelta); break;
            case DirectorUpdateMode::UnscaledGameTime:
            case DirectorUpdateMode::DSPClock: d->Advance(unscaledDelta); break;
        }
    }
}

// The number stored with a listener is its kind: 0 played, 1 paused, 2 stopped, 3 signal. Ids are
// drawn from one counter for all kinds, so RemoveListener needs nothing but the id.
int PlayableDirector::AddPlayed(DirectorEvent e) {
    listeners_.push_back(Listener{nextListener_, 0, std::move(e), nullptr});
    return nextListener_++;
}
int PlayableDirector::AddPaused(DirectorEvent e) {
    listeners_.push_back(Listener{nextListener_, 1, std::move(e), nullptr});
    return nextListener_++;
}
int PlayableDirector::AddStopped(DirectorEvent e) {
    listeners_.push_back(Listener{nextListener_, 2, std::move(e), nullptr});
    return nextListener_++;
}
int PlayableDirector::AddSignalListener(SignalListener listener) {
    listeners_.push_back(Listener{nextListener_, 3, nullptr, std::move(listener)});
    return nextListener_++;
}
void PlayableDirector::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void PlayableDirector::Raise(int kind) {
    // A copy lets listeners add or remove listeners while being called; one removed during the
    // round is still called in it.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners)
        if (l.kind == kind && l.event) Guarded("event listener", [&] { l.event(*this); });
}

void PlayableDirector::EmitSignal(const std::string& signal, Object* boundObject) {
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners)
        if (l.kind == 3 && l.signal) Guarded("signal listener", [&] { l.signal(signal, boundObject); });
    GameObject* go = dynamic_cast<GameObject*>(boundObject);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(boundObject)) go = c->gameObject();
    // The signal's name doubles as the message sent to the bound object, after all signal
    // listeners have run. An empty name reaches the listeners but sends no message.
    if (go && !signal.empty()) go->SendMessage(signal);
}

void PlayableDirector::Start() {
    if (playOnAwake && asset_ && state_ != PlayState::Playing) Play();
}

void PlayableDirector::OnEnable() {
    // A second entry would advance the director twice per frame.
    if (std::find(Directors().begin(), Directors().end(), this) == Directors().end()) Directors().push_back(this);
}

// Only the advancing ends: state, time and graph stay, so a playing director goes on from the same
// time once enabled again.
void PlayableDirector::OnDisable() { std::erase(Directors(), this); }

void PlayableDirector::OnDestroy() {
    // Gives the mixers their OnGraphStop, so they can restore what they drove; no stopped event is
    // raised.
    if (graphBuilt_) DestroyGraph();
}

void PlayableDirector::Serialize(Value& fields) const {
    if (!assetName_.empty()) fields.Set("playableAsset", assetName_);
    fields.Set("playOnAwake", playOnAwake);
    // Indexed by the enum values, so the names must stay in the order of the enums.
    static const char* WRAPS[] = {"Hold", "Loop", "None"};
    static const char* UPDATES[] = {"DSPClock", "GameTime", "UnscaledGameTime", "Manual"};
    fields.Set("wrapMode", WRAPS[static_cast<int>(extrapolationMode)]);
    fields.Set("timeUpdateMode", UPDATES[static_cast<int>(timeUpdateMode)]);
    fields.Set("initialTime", initialTime);
    Value bindings = Value::MakeMap();
    // Only bindings by path are written; objects bound through SetGenericBinding are not.
    for (const auto& [track, path] : bindingPaths_) bindings.Set(track, path);
    fields.Set("bindings", std::move(bindings));
}

void PlayableDirector::Deserialize(const Value& fields) {
    playOnAwake = fields.GetBool("playOnAwake", playOnAwake);
    initialTime = std::max(0.0, fields.GetFloat("initialTime", initialTime));
    // A missing or unknown name matches none of the tests and leaves the current mode as it was;
    // the update mode below works the same way.
    const std::string wrap = fields.GetString("wrapMode", "");
    if (wrap == "Hold") extrapolationMode = DirectorWrapMode::Hold;
    if (wrap == "Loop") extrapolationMode = DirectorWrapMode::Loop;
    if (wrap == "None") extrapolationMode = DirectorWrapMode::None;
    const std::string update = fields.GetString("timeUpdateMode", "");
    if (update == "GameTime") timeUpdateMode = DirectorUpdateMode::GameTime;
    if (update == "UnscaledGameTime") timeUpdateMode = DirectorUpdateMode::UnscaledGameTime;
    if (update == "Manual") timeUpdateMode = DirectorUpdateMode::Manual;
    if (update == "DSPClock") timeUpdateMode = DirectorUpdateMode::DSPClock;
    if (const Value* b = fields.Find("bindings"); b && b->IsMap())
        for (std::size_t i = 0; i < b->Size(); ++i)
            if (b->At(i).IsString()) bindingPaths_[b->KeyAt(i)] = b->At(i).AsString();
    if (const Value* a = fields.Find("playableAsset")) {
        std::string error;
        if (a->IsString()) {
            assetName_ = a->AsString();
            auto found =
                std::dynamic_pointer_cast<TimelineAsset>(TimelineAsset::ResolveAsset(assetName_, "TimelineAsset"));
            // The cast gives null both when nothing was found and when the asset is of another
            // type; either way the timeline formats are asked next.
            if (!found) found = TimelineFormat::Find(assetName_);
            if (found) SetPlayableAsset(found);
            else Debug::LogWarning("PlayableDirector: no loaded timeline named '" + assetName_ + "'");
        } else if (a->IsMap()) {
            if (auto inline_ = TimelineFormat::FromValue("timeline", *a, error)) SetPlayableAsset(inline_);
            else Debug::LogError("PlayableDirector: the inline timeline is not a timeline: " + error);
        }
    }
    // Loading only sets the start time; playing is left to Start.
    time_ = initialTime;
}

}  // namespace engine
