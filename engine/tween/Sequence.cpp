/*
 * Builds a time line of tweens and callbacks and replays it as a single tween. The adding methods
 * ask CanAdd first, then store items with absolute start and end times and stretch duration_ to
 * cover them. While the sequence runs, GotoFull calls Apply, which splits a move into walks within
 * one cycle and uses LocalTime to turn positions into times on the line. Walk then fires callbacks
 * and moves the held tweens. Those have playing_ off, so their own Advance does nothing.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Debug.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0; }
}  // namespace

bool Sequence::CanAdd(Tween* tween) const {
    if (startupDone_ || !active_) {
        Debug::LogWarning("Sequence: items can only be added before the sequence starts");
        return false;
    }
    // A sequence inside another is fixed: adding its own parent to it would make a loop.
    if (sequenced_) {
        Debug::LogWarning("Sequence: a sequence inside another sequence takes no more items");
        return false;
    }
    if (!tween) return true;
    if (!tween->IsActive() || tween->sequenced_ || tween == this) {
        Debug::LogWarning("Sequence: the tween is killed, already in a sequence or the sequence itself");
        return false;
    }
    if (tween->startupDone_ && tween->type() == TweenType::Tweener && tween->FullPosition() > 0) {
        Debug::LogWarning("Sequence: a tween that already started cannot be added");
        return false;
    }
    return true;
}

void Sequence::Place(float at, Tween* tween) {
    // The tween's delay becomes time on the line; infinite loops play once in a sequence.
    if (tween->loops_ < 0) tween->loops_ = 1;
    // A negative position is cut to 0 before the delay is added. Appending a 1 second tween with
    // delay 0.5 and 2 loops to a 3 second line gives start 3.5, end 5.5 and a new duration of 5.5.
    const float start = std::max(0.0f, at) + tween->delay_;
    tween->delay_ = 0;
    tween->elapsedDelay_ = 0;
    tween->delayComplete_ = true;
    tween->sequenced_ = true;
    tween->playing_ = false;
    // A sequence holding a script's tween goes with the script.
    if (tween->owner_ && !owner_) owner_ = tween->owner_;
    TweenManager::Adopt(*tween);
    // A speed-based tween's length is known only at its start: it counts as its speed.
    const float length = tween->duration_ * float(tween->loops_);
    items_.push_back(Item{start, start + length, tween, nullptr});
    lastStart_ = start;
    duration_ = std::max(duration_, start + length);
}

Sequence* Sequence::Append(Tween* tween) {
    if (tween && CanAdd(tween)) Place(duration_, tween);
    return this;
}

Sequence* Sequence::Join(Tween* tween) {
    if (tween && CanAdd(tween)) Place(lastStart_, tween);
    return this;
}

Sequence* Sequence::Insert(float atPosition, Tween* tween) {
    if (tween && CanAdd(tween)) Place(Finite(atPosition), tween);
    return this;
}

void Sequence::Shift(float by) {
    for (Item& item : items_) {
        item.start += by;
        item.end += by;
    }
    duration_ += by;
}

Sequence* Sequence::Prepend(Tween* tween) {
    if (!tween || !CanAdd(tween)) return this;
    // Must be read before Place clears the delay. On a 2 second line, a 1 second tween with delay
    // 0.5 shifts the rest by 1.5 and then fills 0.5 to 1.5, so the total of 3.5 set by Shift
    // stands.
    const float length = tween->delay_ + tween->duration_ * float(std::max(tween->loops_, 1));
    Shift(length);
    Place(0, tween);
    // Place appended it at the end: keep the line in start order for the walk.
    std::rotate(items_.begin(), items_.end() - 1, items_.end());
    lastStart_ = 0;
    return this;
}

Sequence* Sequence::AppendInterval(float interval) {
    // No item is stored: the gap is just a longer duration_, where the next Append begins. NaN,
    // infinite and negative lengths are ignored.
    if (CanAdd(nullptr) && Finite(interval) > 0) duration_ += interval;
    return this;
}

Sequence* Sequence::PrependInterval(float interval) {
    if (CanAdd(nullptr) && Finite(interval) > 0) Shift(interval);
    return this;
}

Sequence* Sequence::AppendCallback(Callback callback) { return InsertCallback(duration_, std::move(callback)); }

Sequence* Sequence::PrependCallback(Callback callback) {
    if (!CanAdd(nullptr)) return this;
    items_.insert(items_.begin(), Item{0, 0, nullptr, std::move(callback)});
    return this;
}

Sequence* Sequence::InsertCallback(float atPosition, Callback callback) {
    if (!CanAdd(nullptr)) return this;
    const float at = std::max(0.0f, Finite(atPosition));
    items_.push_back(Item{at, at, nullptr, std::move(callback)});
    duration_ = std::max(duration_, at);
    return this;
}

void Sequence::Reset() {
    Tween::Reset();
    items_.clear();
    lastStart_ = 0;
    walked_ = false;
}

void Sequence::KillItems() {
    for (Item& item : items_)
        if (item.tween) TweenManager::DespawnSequenced(*item.tween);
    items_.clear();
}

float Sequence::LocalTime(float position, int loop) const {
    float t = duration_ > 0 ? position / duration_ : 1;
    // Odd Yoyo cycles run in reverse: with duration 4 and a linear ease, position 1 of cycle 1 is
    // t = 0.25, flipped to 0.75, so line time 3.
    if (loopType_ == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    const float eased = customEase_ ? extras_->easeCurve.Evaluate(t) : EaseValue(ease_, t, overshoot_, period_);
    return eased * duration_;
}

void Sequence::Apply(float position, int loop, float previousFull, float full) {
    if (duration_ <= 0) {
        Walk(walked_ ? 0 : -1, 0);
        return;
    }
    // Walk each cycle the move touches: a cycle boundary under Restart jumps back to the start.
    int fromLoop = static_cast<int>(std::floor(previousFull / duration_));
    // A finished sequence stands past its last index: duration 2 and 3 loops give 6 / 2 = 3, but
    // the last cycle is 2.
    if (loops_ > 0) fromLoop = std::min(fromLoop, loops_ - 1);
    const int firstLoop = std::max(0, fromLoop);
    // Starting at -1 lets callbacks at time 0 pass the start > from test in Walk.
    float from = walked_ ? LocalTime(previousFull - float(firstLoop) * duration_, firstLoop) : -1;
    if (full < previousFull || loop <= firstLoop) {
        Walk(from, LocalTime(position, loop));
        return;
    }
    // Forward over cycle boundaries; long stalls walk at most the last two cycles.
    int k = std::max(firstLoop, loop - 2);
    // A jump from cycle 0 to cycle 5 resumes at cycle 3, so callbacks in the skipped cycles do not
    // fire.
    if (k != firstLoop) from = LocalTime(0, k);
    for (; k < loop; ++k) {
        Walk(from, LocalTime(duration_, k));
        from = LocalTime(0, k + 1);
        // Takes the items back to the start for the next cycle. A Yoyo needs no such walk, as each
        // cycle begins where the one before ended.
        if (loopType_ != LoopType::Yoyo) Walk(LocalTime(duration_, k), from);
    }
    Walk(from, LocalTime(position, loop));
}

void Sequence::Walk(float from, float to) {
    walked_ = true;
    // A callback can kill this sequence, and its object can be reused for another, so active_ and
    // the generation are both checked before each item.
    const std::uint32_t generation = handle_.generation;
    auto alive = [&] { return active_ && handle_.generation == generation; };
    if (to >= from) {
        for (std::size_t i = 0; i < items_.size() && alive(); ++i) {
            Item& item = items_[i];
            if (!item.tween) {
                // Open at from and closed at to: a callback at time 1 fires on a walk from 0.5 to
                // 1 and not again from 1 to 1.5. The backward branch fires no callbacks.
                if (item.start > from && item.start <= to) Fire(item.callback, "sequence callback");
                continue;
            }
            if (to < item.start) continue;
            // Touch tweens the walk reaches or passes, until they sit at their end.
            if (from <= item.end || !item.tween->complete_)
                item.tween->GotoFull(std::min(to, item.end) - item.start, false);
        }
    } else {
        // Goes from the last item to the first, so where two tweens move the same value the
        // earlier one has the final say.
        for (std::size_t i = items_.size(); i-- > 0 && alive();) {
            Item& item = items_[i];
            if (!item.tween) continue;
            // A tween that has not started is left alone, since GotoFull would run its Startup.
            if (from < item.start || !item.tween->startupDone_) continue;
            item.tween->GotoFull(std::max(to, item.start) - item.start, false);
        }
    }
}

}  // namespace engine
