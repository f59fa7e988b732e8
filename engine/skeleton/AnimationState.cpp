/*
 * Plays animations on numbered tracks. Each track owns its current entry, which owns the entries
 * queued after it (next_) and the chain of entries it is still fading from (mixingFrom_). Update
 * moves the clocks, starts queued entries and drops finished fades; Apply poses the skeleton and
 * notes how far each entry was shown, which the next Update uses to decide on switches and ends,
 * so the two are meant to alternate. Listener calls are collected in one queue and run by Drain
 * once the tracks are consistent again.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/runtime/Debug.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

// Maps track time into the range from animationStart to animationEnd. With a range of 1 to 3 and a
// track time of 4.5, a loop gives 1 + 0.5 = 1.5, and reversed 3 - 0.5 = 2.5; without a loop the
// time stops at 3. A loop of zero length takes the clamped branch, which keeps fmod from dividing
// by 0.
float TrackEntry::AnimationTime() const {
    const float duration = animationEnd - animationStart;
    float t;
    if (loop && duration > 0) {
        t = animationStart + std::fmod(trackTime, duration);
    } else {
        t = std::min(animationStart + trackTime, animationEnd);
    }
    return reverse ? animationEnd - (t - animationStart) : t;
}

AnimationState::AnimationState(std::shared_ptr<AnimationStateData> data) : data_(std::move(data)) {
    queue_.reserve(32);
    events_.reserve(32);
}

AnimationState::~AnimationState() = default;

// One shared animation without timelines. Fading to it lets the old entry's properties go back to
// the pose below, since it shares none of them.
const std::shared_ptr<Animation>& AnimationState::EmptyAnimation() {
    static const std::shared_ptr<Animation> empty =
        std::make_shared<Animation>("<empty>", std::vector<std::unique_ptr<Timeline>>{}, 0.0f);
    return empty;
}

// Callers check this before they resize tracks_, so the table cannot grow past MAX_TRACKS and a
// negative track is not cast to a huge index.
bool AnimationState::ValidTrack(int track, const char* what) const {
    if (track >= 0 && track < MAX_TRACKS) return true;
    Debug::LogError(std::string("AnimationState.") + what + ": track " + std::to_string(track) + " is not in 0.." +
                    std::to_string(MAX_TRACKS - 1));
    return false;
}

// ---- time ------------------------------------------------------------------------------------

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (!current) continue;
        // What the last Apply showed becomes the start of the next interval for events and
        // completes. Only Update moves it, so applying twice in a row would collect the same
        // events again.
        current->animationLast_ = current->nextAnimationLast_;
        current->trackLast_ = current->nextTrackLast_;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0) {
            current->delay -= currentDelta;
            if (current->delay > 0) continue;
            // The time left over after the delay goes to the entry: a delay of 0.5 with a step of
            // 0.7 starts it 0.2 in.
            currentDelta = -current->delay;
            current->delay = 0;
        }
        if (TrackEntry* next = current->next_.get()) {
            // Its delay counts in this entry's track time.
            const float nextTime = current->trackLast_ - next->delay;
            // The switch is judged by the time last applied, not the time about to be shown, so
            // the current entry has been posed up to the switch point before the next one takes
            // over.
            if (nextTime >= 0) {
                next->delay = 0;
                // The overshoot is in this entry's track time, so dividing by its time scale turns
                // it back into the state's time. With a delay of 1, a last time of 1.02, a time
                // scale of 2 and a delta of 0.02, the next entry gets (0.01 + 0.02) times its own
                // time scale. A paused entry adds nothing, which avoids a division by 0.
                next->trackTime +=
                    current->timeScale == 0 ? 0 : (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                SetCurrent(static_cast<int>(i), current->next_, true);
                // This path skips UpdateMixingFrom, so each fade in the chain gets its delta here,
                // the one just begun included.
                for (TrackEntry* e = tracks_[i].get(); e->mixingFrom_; e = e->mixingFrom_.get()) e->mixTime += delta;
                continue;
            }
        } else if (current->trackLast_ >= current->trackEnd && !current->mixingFrom_) {
            // Nothing is queued, the end was already shown and no fade is running, so the track
            // becomes empty. The local pointer keeps the entry alive while its last calls are
            // queued.
            std::shared_ptr<TrackEntry> done = std::move(tracks_[i]);
            Queue(Kind::End, *done);
            DisposeNext(*done);
            Queue(Kind::Dispose, *done);
            continue;
        }
        // Fades that finished drop out of the chain below (their end and dispose queued).
        if (current->mixingFrom_) UpdateMixingFrom(*current, delta);
        current->trackTime += currentDelta;
    }
    Drain();
}

// True when `to` no longer mixes from anything.
bool AnimationState::UpdateMixingFrom(TrackEntry& to, float delta) {
    TrackEntry* from = to.mixingFrom_.get();
    if (!from) return true;
    // The oldest fades are handled first, so a finished link deeper down is gone before this one
    // is looked at.
    const bool finished = UpdateMixingFrom(*from, delta);
    from->animationLast_ = from->nextAnimationLast_;
    from->trackLast_ = from->nextTrackLast_;
    // mixDone_ is set by Apply, so the old entry is let go only after it was posed once with the
    // fade complete. Dropping it on time alone could skip that last pose.
    if (to.mixDone_ && to.mixTime >= to.mixDuration) {
        std::shared_ptr<TrackEntry> gone = std::move(to.mixingFrom_);
        // Whatever the dropped entry was itself still fading from moves up one link. Its back
        // pointer must follow, since it is a plain pointer to an entry that is about to go.
        to.mixingFrom_ = std::move(gone->mixingFrom_);
        if (to.mixingFrom_) to.mixingFrom_->mixingTo_ = &to;
        gone->mixingTo_ = nullptr;
        Queue(Kind::End, *gone);
        Queue(Kind::Dispose, *gone);
        return finished && !to.mixingFrom_;
    }
    // The old entry keeps playing at its own time scale while it fades, but the fade itself runs
    // on the state's delta, so an entry's time scale does not change how long its fade takes.
    from->trackTime += delta * from->timeScale;
    to.mixTime += delta;
    return false;
}

// ---- posing ----------------------------------------------------------------------------------

bool AnimationState::Apply(Skeleton& skeleton) {
    bool applied = false;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (!current || current->delay > 0) continue;
        applied = true;
        // Track 0 uses the Setup blend whatever its entry asks for; the tracks above it are
        // applied later, with their entries' own blend.
        const MixBlend blend = i == 0 ? MixBlend::Setup : current->mixBlend;
        float mix = 1;
        if (current->mixingFrom_) {
            // A fade of 0.4 s that is 0.1 s in gives 0.25. A zero duration counts as a complete
            // fade and avoids a division by 0.
            mix = current->mixDuration > 0 ? std::min(1.0f, current->mixTime / current->mixDuration) : 1.0f;
            ApplyMixingFrom(*current, skeleton, blend);
            if (mix >= 1) current->mixDone_ = true;
        }
        ApplyEntry(*current, skeleton, blend, mix, current->mixingFrom_.get());
        QueueCompleteAndEvents(*current);
        // Noted only after the events were collected, as these need the previous position. The
        // next Update makes these values the last ones.
        current->nextAnimationLast_ = current->AnimationTime();
        current->nextTrackLast_ = current->trackTime;
    }
    Drain();
    return applied;
}

// The entries below `to` pose first (the oldest at the bottom), each at the weight its own
// fade leaves it. An entry fading out fires its events, shows its attachment keys and its draw
// order only while the fade is below its thresholds; its complete fires on.
void AnimationState::ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend) {
    TrackEntry& from = *to.mixingFrom_;
    if (from.mixingFrom_) {
        ApplyMixingFrom(from, skeleton, blend);
        const float m = from.mixDuration > 0 ? std::min(1.0f, from.mixTime / from.mixDuration) : 1.0f;
        // This entry is itself still fading in over an older one. Its events are left out here
        // because the loop below collects them; otherwise they would fire twice.
        ApplyEntry(from, skeleton, blend, m, from.mixingFrom_.get(), false);
        if (m >= 1) from.mixDone_ = true;
    }
    const float mix = to.mixDuration > 0 ? std::min(1.0f, to.mixTime / to.mixDuration) : 1.0f;
    const Animation& animation = *from.animation;
    const float time = from.AnimationTime();
    // SIZE_MAX stands for no wrap until CollectEvents finds one. It is reset after the recursion,
    // which uses the same member and event buffer for the older entries.
    wrapSplit_ = SIZE_MAX;
    for (const auto& t : animation.timelines()) {
        float weight;
        switch (t->type()) {
            case TimelineType::Event:
                if (mix < from.eventThreshold) CollectEvents(from, static_cast<const EventTimeline&>(*t));
                continue;
            // Below its threshold the key shows whole; past it the slot or order goes back to the
            // pose below (a weight under the switch point).
            case TimelineType::Attachment: weight = mix < from.attachmentThreshold ? from.alpha : 0; break;
            case TimelineType::DrawOrder: weight = mix < from.drawOrderThreshold ? from.alpha : 0; break;
            default: {
                // What the new entry also animates stays whole here and cross-fades as the new
                // entry replaces it; the rest fades back to the pose below, unless the new entry
                // holds it.
                const bool shared = to.animation->HasTimeline(t->PropertyId());
                // With an alpha of 1 and a mix of 0.25, a property only the old entry has gets
                // 0.75. A shared one stays at 1 and the new entry then replaces a quarter of it;
                // lowering both would let the pose below show through in mid-fade.
                weight = (shared || to.holdPrevious) ? from.alpha : from.alpha * (1 - mix);
            }
        }
        // No event sink is passed: event timelines were dealt with above, through events_.
        t->Apply(skeleton, from.animationLast_, time, nullptr, weight, blend, MixDirection::Out);
    }
    QueueCompleteAndEvents(from);
    from.nextAnimationLast_ = time;
    from.nextTrackLast_ = from.trackTime;
}

void AnimationState::ApplyEntry(TrackEntry& entry, Skeleton& skeleton, MixBlend blend, float mix,
                                const TrackEntry* from, bool events) {
    const float alpha = entry.alpha * mix;
    const float time = entry.AnimationTime();
    wrapSplit_ = SIZE_MAX;
    for (const auto& t : entry.animation->timelines()) {
        // A property the entry below also has must mix from the pose that entry just left. With
        // the Setup blend of track 0 the old pose would not take part in the cross-fade. Only the
        // entry directly below is looked at.
        const MixBlend b = from && from->animation->HasTimeline(t->PropertyId()) ? MixBlend::Replace : blend;
        switch (t->type()) {
            case TimelineType::Event:
                if (events) CollectEvents(entry, static_cast<const EventTimeline&>(*t));
                break;
            // Attachments and draw order show from the start of a fade in (the entry's own alpha
            // still decides).
            case TimelineType::Attachment:
            case TimelineType::DrawOrder:
                t->Apply(skeleton, entry.animationLast_, time, nullptr, entry.alpha, b, MixDirection::In);
                break;
            default: t->Apply(skeleton, entry.animationLast_, time, nullptr, alpha, b, MixDirection::In); break;
        }
    }
}

// The entry's event keys it passed since it was last applied, in the order it passed them. A
// loop that wrapped gives the end of the pass that ended, then the start of the new one
// (wrapSplit_ marks where); a reversed entry walks its keys backwards, from the end to the start.
void AnimationState::CollectEvents(const TrackEntry& entry, const EventTimeline& timeline) {
    const float time = entry.AnimationTime();
    const float duration = entry.Duration();
    const bool first = entry.animationLast_ < 0;
    // With a duration of 2, moving from 1.9 to 2.1 crosses a multiple of 2, so both ends of the
    // pass are collected: after 1.9 up to the end, then from the start up to 0.1. An entry not
    // applied before cannot have wrapped.
    const bool wrapped = entry.loop && duration > 0 && entry.trackLast_ >= 0 &&
                         std::floor(entry.trackTime / duration) > std::floor(entry.trackLast_ / duration);
    if (!entry.reverse) {
        // -1 lies before the first key, so a key at time 0 is included the first time round.
        const float last = first ? -1.0f : entry.animationLast_;
        if (wrapped) {
            timeline.Collect(last, entry.animationEnd, events_);
            wrapSplit_ = events_.size();
            timeline.Collect(-1, time, events_);
        } else {
            timeline.Collect(last, time, events_);
        }
    } else {
        // FLT_MAX lies past the last key, so a reversed entry begins with the keys at its end. For
        // a reversed loop of 0 to 2 whose track time goes from 1.9 to 2.1, the animation time goes
        // from 0.1 down to 0 and then from the end down to 1.9.
        const float last = first ? FLT_MAX : entry.animationLast_;
        if (wrapped) {
            timeline.CollectBackwards(last, entry.animationStart, events_);
            wrapSplit_ = events_.size();
            timeline.CollectBackwards(FLT_MAX, time, events_);
        } else {
            timeline.CollectBackwards(last, time, events_);
        }
    }
}

void AnimationState::QueueCompleteAndEvents(TrackEntry& entry) {
    const float duration = entry.Duration();
    const float last = entry.trackLast_;
    bool completed = false;
    // An entry whose time stood still does not complete again, even when it rests exactly on its
    // end.
    if (entry.trackTime != last) {
        if (entry.loop) {
            // A loop completes when it enters a new pass: with a duration of 2, going from 3.9 to
            // 4.1 does, and a jump over several passes still gives one complete. A loop of zero
            // length completes on each apply after its first, as long as its time moved.
            completed = last >= 0 &&
                        (duration > 0 ? std::floor(entry.trackTime / duration) > std::floor(last / duration) : true);
        } else {
            // True only in the step that crosses the end. With a last time of -1 a zero duration
            // is crossed at once, so an empty animation completes when it is first applied.
            completed = entry.trackTime >= duration && last < duration;
        }
    }
    // Events of the pass that just ended come before its complete, those of the next after it.
    const std::size_t n = events_.size();
    // Without a wrap the minimum is n, so the events of an entry that does not loop all come
    // before its complete.
    const std::size_t split = completed ? std::min(wrapSplit_, n) : n;
    for (std::size_t i = 0; i < split; ++i) Queue(Kind::Event, entry, events_[i]);
    if (completed) Queue(Kind::Complete, entry);
    for (std::size_t i = split; i < n; ++i) Queue(Kind::Event, entry, events_[i]);
    events_.clear();
}

// ---- setting animations ----------------------------------------------------------------------

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, std::shared_ptr<Animation> animation, bool loop,
                                                     const TrackEntry* last) {
    auto e = std::make_shared<TrackEntry>();
    e->trackIndex = track;
    e->loop = loop;
    e->animationEnd = animation->duration();
    // Must come before the move below, which empties the pointer. With no entry before it there is
    // nothing to fade from, so the mix is 0.
    e->mixDuration = last ? data_->GetMix(last->animation.get(), animation.get()) : 0;
    e->animation = std::move(animation);
    return e;
}

// Makes the entry current on a track slot that must already exist. The entry it replaces does not
// end here: it becomes the one to fade from, and its end and dispose follow when the fade is over
// or the track is cleared.
void AnimationState::SetCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupting) {
    std::shared_ptr<TrackEntry> from = std::move(tracks_[static_cast<std::size_t>(track)]);
    entry->previous_ = nullptr;
    if (from) {
        if (interrupting) Queue(Kind::Interrupt, *from);
        // When a queued entry takes over, this link points to that very entry. Keeping it would
        // make the two own each other, and neither would be freed.
        from->next_.reset();
        from->mixingTo_ = entry.get();
        entry->mixingFrom_ = std::move(from);
        entry->mixTime = 0;
        entry->mixDone_ = false;
    }
    Queue(Kind::Start, *entry);
    tracks_[static_cast<std::size_t>(track)] = std::move(entry);
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    auto animation = data_->skeletonData().FindAnimationShared(name);
    if (!animation) {
        Debug::LogError("AnimationState.SetAnimation: no animation named \"" + std::string(name) + "\"");
        return nullptr;
    }
    return SetAnimation(track, std::move(animation), loop);
}

TrackEntry* AnimationState::SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop) {
    if (!animation || !ValidTrack(track, "SetAnimation")) return nullptr;
    if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
    bool interrupting = true;
    std::shared_ptr<TrackEntry> current = tracks_[static_cast<std::size_t>(track)];
    if (current) {
        if (current->nextTrackLast_ == -1) {
            // Never applied: it is replaced outright, not faded from.
            tracks_[static_cast<std::size_t>(track)] = current->mixingFrom_;
            if (current->mixingFrom_) current->mixingFrom_->mixingTo_ = nullptr;
            current->mixingFrom_.reset();
            Queue(Kind::Interrupt, *current);
            Queue(Kind::End, *current);
            DisposeNext(*current);
            Queue(Kind::Dispose, *current);
            // The entry left on the track had its interrupt when the discarded one replaced it, so
            // SetCurrent must not queue another.
            interrupting = false;
            // Read again so the mix duration is looked up for the animation that is now below, or
            // is 0 if there is none.
            current = tracks_[static_cast<std::size_t>(track)];
        } else {
            DisposeNext(*current);
        }
    }
    std::shared_ptr<TrackEntry> entry = NewEntry(track, std::move(animation), loop, current.get());
    TrackEntry* result = entry.get();
    SetCurrent(track, std::move(entry), interrupting);
    Drain();
    return result;
}

// A positive delay counts from the start of the last entry; otherwise it is relative to its end,
// less the fade. With a duration of 2, a mix of 0.2 and a delay of 0 the result is 1.8. A loop at
// track time 4.5 is in its third pass, so it gives 6 - 0.2 = 5.8.
float AnimationState::DelayAfter(const TrackEntry& last, float delay, float mixDuration) {
    if (delay > 0) return delay;
    float duration = last.Duration();
    if (last.loop && duration > 0) duration *= std::max(1.0f, std::ceil(last.trackTime / duration));
    return std::max(0.0f, duration + delay - mixDuration);
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    auto animation = data_->skeletonData().FindAnimationShared(name);
    if (!animation) {
        Debug::LogError("AnimationState.AddAnimation: no animation named \"" + std::string(name) + "\"");
        return nullptr;
    }
    return AddAnimation(track, std::move(animation), loop, delay);
}

TrackEntry* AnimationState::AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop, float delay) {
    if (!animation || !ValidTrack(track, "AddAnimation")) return nullptr;
    if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
    TrackEntry* last = tracks_[static_cast<std::size_t>(track)].get();
    while (last && last->next_) last = last->next_.get();
    std::shared_ptr<TrackEntry> entry = NewEntry(track, std::move(animation), loop, last);
    TrackEntry* result = entry.get();
    if (!last) {
        // On an empty track there is no end to count back from, so a negative delay counts as 0.
        // The entry is current at once, but Update and Apply hold it until the delay has run out.
        entry->delay = std::max(0.0f, delay);
        SetCurrent(track, std::move(entry), true);
    } else {
        entry->delay = DelayAfter(*last, delay, entry->mixDuration);
        // A plain pointer back, as the entry before already owns this one; SetCurrent clears it
        // when the entry takes over.
        entry->previous_ = last;
        last->next_ = std::move(entry);
    }
    Drain();
    return result;
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    TrackEntry* e = SetAnimation(track, EmptyAnimation(), false);
    // With trackEnd equal to the fade's length, Update removes the entry after the fade and leaves
    // the track empty.
    if (e) e->mixDuration = e->trackEnd = std::max(0.0f, mixDuration);
    return e;
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    TrackEntry* e = AddAnimation(track, EmptyAnimation(), false, delay);
    if (!e) return nullptr;
    e->mixDuration = e->trackEnd = std::max(0.0f, mixDuration);
    // AddAnimation worked out the delay with the mix from the data, so it is redone for the new
    // one: after an entry of 2 s with a delay of 0, a mix of 0.5 instead of 0.2 moves the start
    // from 1.8 to 1.5.
    if (delay <= 0 && e->previous_) e->delay = DelayAfter(*e->previous_, delay, e->mixDuration);
    return e;
}

void AnimationState::SetEmptyAnimations(float mixDuration) {
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i]) SetEmptyAnimation(static_cast<int>(i), mixDuration);
}

// Drops the track at once, without a fade; the skeleton keeps the pose it has. The slot is empty
// before Drain runs, so listeners already see the track as cleared.
void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size() || !tracks_[static_cast<std::size_t>(track)])
        return;
    std::shared_ptr<TrackEntry> current = std::move(tracks_[static_cast<std::size_t>(track)]);
    DisposeNext(*current);
    EndChain(std::move(current));
    Drain();
}

void AnimationState::ClearTracks() {
    for (std::size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
    tracks_.clear();
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(track)].get();
}

// An entry and everything it still fades from end and go, newest first.
void AnimationState::EndChain(std::shared_ptr<TrackEntry> entry) {
    while (entry) {
        std::shared_ptr<TrackEntry> from = std::move(entry->mixingFrom_);
        entry->mixingTo_ = nullptr;
        Queue(Kind::End, *entry);
        Queue(Kind::Dispose, *entry);
        entry = std::move(from);
    }
}

// Queued entries never started, so they get a dispose but no end.
void AnimationState::DisposeNext(TrackEntry& entry) {
    std::shared_ptr<TrackEntry> next = std::move(entry.next_);
    while (next) {
        Queue(Kind::Dispose, *next);
        next = std::move(next->next_);
    }
}

// ---- listeners -------------------------------------------------------------------------------

void AnimationState::Queue(Kind kind, TrackEntry& entry, const Event* e) {
    // The shared pointer keeps the entry alive until its listeners have run, even when its track
    // has let it go.
    queue_.push_back(Queued{kind, entry.shared_from_this(), e});
}

void AnimationState::Drain() {
    if (draining_) return;  // the outer drain reaches what a listener queued
    draining_ = true;
    // The size is read again on each pass, so calls queued by a listener run in this same drain,
    // after those already waiting.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // Copied out: a listener may queue more and move the vector.
        const Kind kind = queue_[i].kind;
        std::shared_ptr<TrackEntry> entry = queue_[i].entry;
        const Event* e = queue_[i].event;
        auto call = [&](const TrackEntry::Listener& own, const TrackEntry::Listener& shared) {
            // The entry's own listener runs before the one shared by the whole state.
            if (own) own(*entry);
            if (shared) shared(*entry);
        };
        switch (kind) {
            case Kind::Start: call(entry->start, start); break;
            case Kind::Interrupt: call(entry->interrupt, interrupt); break;
            case Kind::End: call(entry->end, end); break;
            case Kind::Complete: call(entry->complete, complete); break;
            case Kind::Dispose:
                call(entry->dispose, dispose);
                // The last call: the entry's listeners go with it (they may hold what holds it).
                entry->start = entry->interrupt = entry->end = entry->complete = entry->dispose = nullptr;
                entry->event = nullptr;
                break;
            case Kind::Event:
                if (entry->event) entry->event(*entry, *e);
                if (event) event(*entry, *e);
                break;
        }
    }
    queue_.clear();
    draining_ = false;
}

}  // namespace engine::spine
