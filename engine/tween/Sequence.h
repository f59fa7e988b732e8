#pragma once
// engine::Sequence: tweens, intervals and callbacks placed on one time line, played as one tween
// (with its own loops, ease, callbacks and controls). Append places at the current end, Join at
// the start of the last placed tween, Insert at a time; a tween's delay moves it later on the
// line. A tween placed in a sequence belongs to it: the sequence advances it, kills it with
// itself, and the global controls no longer reach it. Nesting works the same way. Items are
// placed before the sequence starts and before it goes into another sequence; later changes are
// refused (logged).
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence : public Tween {
public:
    Sequence() : Tween(TweenType::Sequence) {}

    Sequence* Append(Tween* tween);
    Sequence* Prepend(Tween* tween);
    Sequence* Join(Tween* tween);
    Sequence* Insert(float atPosition, Tween* tween);
    Sequence* AppendInterval(float interval);
    Sequence* PrependInterval(float interval);
    Sequence* AppendCallback(Callback callback);
    Sequence* PrependCallback(Callback callback);
    Sequence* InsertCallback(float atPosition, Callback callback);

    std::size_t ItemCount() const { return items_.size(); }

private:
    friend class TweenManager;
    struct Item {
        float start = 0;
        float end = 0;
        Tween* tween = nullptr;  // null: a callback
        Callback callback;
    };

    void Reset() override;
    bool Startup() override { return true; }
    void Apply(float position, int loop, float previousFull, float full) override;
    bool CanAdd(Tween* tween) const;
    void Place(float at, Tween* tween);
    void Shift(float by);
    // Moves the items from one local time to another (within one cycle).
    void Walk(float from, float to);
    float LocalTime(float position, int loop) const;
    // The manager kills what the sequence holds.
    void KillItems();

    std::vector<Item> items_;
    float lastStart_ = 0;
    bool walked_ = false;  // the first walk also fires callbacks at time 0
};

}  // namespace engine
