#pragma once
// engine::spine::AnimationState: plays animations on a skeleton in tracks. Each track has a
// current entry, the entries it is still cross-fading from, and a queue of entries to play next.
// Update advances the times (by delta x timeScale x the entry's timeScale), starts queued
// entries when their delay is over and drops finished fades; Apply poses the skeleton: tracks in
// order, the lowest from the setup pose, each entry's fade mixing its animation over the one it
// replaces (properties both animate cross-fade linearly; those only the old one animates go back
// to the pose below; those only the new one animates come in from it; attachments and draw
// order of the new one show at once, the old one's only below its thresholds, as its events
// fire only below its event threshold). Listeners run after the
// state changed (never in the middle of an update), in the order things happened; a listener
// may set or add animations. Once its entries exist, Update and Apply allocate nothing.
// Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton/Timeline.h"
#include "engine/skeleton/TrackEntry.h"

namespace engine::spine {

class AnimationStateData;
class Skeleton;

class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    explicit AnimationState(std::shared_ptr<AnimationStateData> data);
    ~AnimationState();

    AnimationStateData& data() const { return *data_; }
    const std::shared_ptr<AnimationStateData>& dataShared() const { return data_; }
    float timeScale = 1;

    void Update(float delta);
    // False when no track posed the skeleton.
    bool Apply(Skeleton& skeleton);

    // Null (and logged) for a name the skeleton data does not have.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop);
    // Queued after the track's last entry; a delay of 0 or less counts from that entry's end (its
    // current loop's end when it loops), less the mix duration.
    TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop, float delay);
    // An animation of no timelines: the track's entry fades out over mixDuration and the track
    // empties.
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
    void SetEmptyAnimations(float mixDuration);
    void ClearTrack(int track);
    void ClearTracks();

    TrackEntry* GetCurrent(int track) const;
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    static const std::shared_ptr<Animation>& EmptyAnimation();

    // The state's listeners, called after the entry's own.
    TrackEntry::Listener start, interrupt, end, complete, dispose;
    TrackEntry::EventListener event;

    static constexpr int MAX_TRACKS = 64;

private:
    enum class Kind { Start, Interrupt, End, Complete, Dispose, Event };
    struct Queued {
        Kind kind;
        std::shared_ptr<TrackEntry> entry;
        const Event* event;
    };

    std::shared_ptr<TrackEntry> NewEntry(int track, std::shared_ptr<Animation> animation, bool loop,
                                         const TrackEntry* last);
    void SetCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupting);
    bool UpdateMixingFrom(TrackEntry& to, float delta);
    void ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend);
    void ApplyEntry(TrackEntry& entry, Skeleton& skeleton, MixBlend blend, float mix, const TrackEntry* from,
                    bool events = true);
    void CollectEvents(const TrackEntry& entry, const EventTimeline& timeline);
    void QueueCompleteAndEvents(TrackEntry& entry);
    void DisposeNext(TrackEntry& entry);
    void EndChain(std::shared_ptr<TrackEntry> entry);
    void Queue(Kind kind, TrackEntry& entry, const Event* e = nullptr);
    void Drain();
    bool ValidTrack(int track, const char* what) const;
    static float DelayAfter(const TrackEntry& last, float delay, float mixDuration);

    std::shared_ptr<AnimationStateData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<Queued> queue_;
    EventSink events_;
    std::size_t wrapSplit_ = 0;  // events_ before it belong to the pass that ended
    bool draining_ = false;
};

}  // namespace engine::spine
