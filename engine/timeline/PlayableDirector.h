#pragma once
// engine::PlayableDirector: plays a timeline on scene objects. Play builds the graph (one mixer per
// track, each bound to the object set for its track, clip assets resolved) and starts advancing
// the time every frame, after the tweens and animations, in game time, unscaled game time, or
// not at all (Manual: set time and Evaluate). At the end, wrapMode decides: Hold stays on the last
// frame (still playing), Loop starts over, None stops. Pause keeps the graph and the time; Stop
// ends the graph (tracks restore what they changed), sets the time back to initialTime and raises
// stopped. Evaluate applies the current time at once. With playOnAwake the timeline plays when the
// component starts.
// Template fields: "playableAsset" (a timeline asset name, or a timeline written inline),
// "playOnAwake", "wrapMode" ("Hold", "Loop", "None"), "timeUpdateMode" ("GameTime",
// "UnscaledGameTime", "Manual"), "initialTime", "bindings" ({track name: path below this object,
// "" for the object itself}).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

enum class PlayState { Paused = 0, Playing = 1 };
enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };
enum class DirectorUpdateMode { DSPClock = 0, GameTime = 1, UnscaledGameTime = 2, Manual = 3 };

class PlayableDirector : public Component {
    ENGINE_TYPE(PlayableDirector, Component)
public:
    using DirectorEvent = std::function<void(PlayableDirector&)>;
    using SignalListener = std::function<void(const std::string& signal, Object* boundObject)>;

    ~PlayableDirector() override;

    TimelineAsset* playableAsset() const { return asset_.get(); }
    void SetPlayableAsset(std::shared_ptr<TimelineAsset> asset);
    double time() const { return time_; }
    void SetTime(double seconds);
    double initialTime = 0;
    double duration() const { return asset_ ? asset_->duration() : 0; }
    PlayState state() const { return state_; }
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    bool playOnAwake = true;

    void Play();
    void Play(std::shared_ptr<TimelineAsset> asset);
    void Pause();
    void Resume();
    void Stop();
    void Evaluate();
    void RebuildGraph();
    bool IsGraphValid() const { return graphBuilt_; }

    // Bindings by track (or track name); null unbinds.
    void SetGenericBinding(const TrackAsset* track, Object* object);
    void SetGenericBinding(std::string_view trackName, Object* object);
    Object* GetGenericBinding(const TrackAsset* track) const;
    // Assets that clips name, looked up before the global resolver.
    void SetReferenceValue(std::string name, std::shared_ptr<Object> value);
    std::shared_ptr<Object> GetReferenceValue(std::string_view name) const;
    void ClearReferenceValue(std::string_view name);

    int AddPlayed(DirectorEvent e);
    int AddPaused(DirectorEvent e);
    int AddStopped(DirectorEvent e);
    int AddSignalListener(SignalListener listener);
    void RemoveListener(int id);
    // Signal tracks call this.
    void EmitSignal(const std::string& signal, Object* boundObject);

    static void AdvanceAll(float scaledDelta, float unscaledDelta);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void Advance(float delta);
    void BuildGraph();
    void DestroyGraph();
    void EvaluateAt(double previous, bool playing, bool wrapped, float delta);
    void ResolveAssets();
    Object* BindingOf(const TrackAsset& track) const;
    void Raise(int kind);

    std::shared_ptr<TimelineAsset> asset_;
    double time_ = 0;
    PlayState state_ = PlayState::Paused;
    bool graphBuilt_ = false;
    bool firstFrame_ = false;
    std::vector<std::unique_ptr<TrackMixer>> mixers_;  // parallel to the asset's tracks
    // Mixers of a graph that ended while its frame ran (a signal that stops or rebuilds): they
    // go once the frame is done, not under a mixer still running.
    std::vector<std::unique_ptr<TrackMixer>> retired_;
    int evaluating_ = 0;
    std::map<const TrackAsset*, std::weak_ptr<Object>> bindings_;
    std::map<std::string, std::string, std::less<>> bindingPaths_;  // from templates, resolved at build
    std::map<std::string, std::shared_ptr<Object>, std::less<>> references_;
    struct Listener {
        int id;
        int kind;  // 0 played, 1 paused, 2 stopped, 3 signal
        DirectorEvent event;
        SignalListener signal;
    };
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    std::string assetName_;
};

}  // namespace engine
