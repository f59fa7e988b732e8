/*
 * Keeps the tweens in a table of slots and takes them through one life: Spawn hands out a pooled
 * or new object, Update advances it each frame, Despawn marks it killed, and Compact later returns
 * it to the pool. Killing and recycling are separate steps because a callback of the killed tween,
 * or a loop over the list, may still be running. The flags updating and compactDue, together with
 * the callback depth, decide when Compact may run. The global controls are a match and a call
 * given to one shared loop, ForEachListed.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Slots move when the table grows, but the unique_ptr keeps the tween itself at one address, so
// the raw pointers in listed and dead stay good.
struct Slot {
    std::unique_ptr<Tween> tween;
    std::uint32_t generation = 0;  // of the live tween; 0 while pooled or empty
};

struct ManagerState {
    TweenSettings settings;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeTweeners, freeSequences, emptySlots;
    std::vector<Tween*> listed;  // top-level tweens in creation order (killed ones until compaction)
    std::vector<Tween*> dead;    // killed tweens of sequences, back to the pool at compaction
    std::uint32_t nextGeneration = 1;
    bool updating = false;
    bool compactDue = false;
    bool reserved = false;
    bool silent = false;  // kills fire no OnKill (their owner's code is gone)
};

ManagerState& M() {
    static ManagerState state;
    return state;
}

// Sizes storage and makes no tweens. Each vector gets room for the sum, 200 + 50 = 250 with the
// defaults. Negative values count as 0 here too, because settings() lets callers write the fields
// directly.
void Reserve(ManagerState& m) {
    const auto total =
        static_cast<std::size_t>(std::max(0, m.settings.tweenersCapacity) + std::max(0, m.settings.sequencesCapacity));
    m.slots.reserve(total);
    m.listed.reserve(total);
    m.freeTweeners.reserve(total);
    m.freeSequences.reserve(total);
    m.emptySlots.reserve(total);
    m.dead.reserve(total);
    m.reserved = true;
}

// Runs `apply` on every live top-level tween that `match` accepts. Tweens created by the calls
// are not visited.
template <class Match, class Apply>
int ForEachListed(Match match, Apply apply) {
    // n is fixed before the first call, which keeps newly made tweens out. The second bound covers
    // a call that empties the list through Reset. Kills leave the indices alone, as Despawn only
    // sets compactDue.
    ManagerState& m = M();
    const std::size_t n = m.listed.size();
    int count = 0;
    for (std::size_t i = 0; i < n && i < m.listed.size(); ++i) {
        Tween* t = m.listed[i];
        // Killed and adopted tweens stay listed until Compact, so both have to be skipped here.
        if (!t->IsActive() || t->IsSequenced() || !match(*t)) continue;
        ++count;
        apply(*t);
    }
    return count;
}

// Holds the id by reference, so the predicate must not outlive the call it is made in. Two unset
// ids compare equal: an unset id matches tweens that carry none.
auto ById(const TweenId& id) {
    return [&id](const Tween& t) { return t.id() == id; };
}
auto ByTarget(const Object* target) {
    return [target](const Tween& t) { return target && t.HasTarget(target); };
}
auto Any() {
    return [](const Tween&) { return true; };
}

}  // namespace

TweenSettings& TweenManager::settings() { return M().settings; }

void TweenManager::SetTweensCapacity(int tweeners, int sequences) {
    ManagerState& m = M();
    m.settings.tweenersCapacity = std::max(0, tweeners);
    m.settings.sequencesCapacity = std::max(0, sequences);
    Reserve(m);
}

// Tries a pooled object of the same type, then an empty slot, then a new slot. Callers fill in
// their own fields afterwards, since Reset runs here.
template <class T>
T* TweenManager::Spawn() {
    ManagerState& m = M();
    if (!m.reserved) Reserve(m);
    auto& pool = std::is_same_v<T, Sequence> ? m.freeSequences : m.freeTweeners;
    // Tweens killed since the last update may still wait in listed; reclaiming them first can save
    // an allocation. This must not happen while Update walks the list or a callback runs.
    if (pool.empty() && m.compactDue && !m.updating && detail::tweenCallbackDepth == 0) Compact();
    std::uint32_t index;
    if (!pool.empty()) {
        index = pool.back();
        pool.pop_back();
    } else if (!m.emptySlots.empty()) {
        index = m.emptySlots.back();
        m.emptySlots.pop_back();
        m.slots[index].tween = std::make_unique<T>();
    } else {
        index = static_cast<std::uint32_t>(m.slots.size());
        m.slots.push_back(Slot{std::make_unique<T>(), 0});
    }
    Slot& slot = m.slots[index];
    slot.generation = m.nextGeneration++;
    // 0 marks a slot without a live tween, so the counter skips it when it wraps.
    if (m.nextGeneration == 0) m.nextGeneration = 1;
    auto* t = static_cast<T*>(slot.tween.get());
    t->Reset();
    t->handle_ = TweenHandle{index, slot.generation};
    t->active_ = true;
    t->playing_ = true;
    t->listed_ = true;
    m.listed.push_back(t);
    return t;
}

Tweener* TweenManager::To(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& endValue, float duration,
                          TweenValueKind kind) {
    Tweener* t = Spawn<Tweener>();
    t->kind_ = kind;
    t->getter_ = std::move(getter);
    t->setter_ = std::move(setter);
    t->end_ = endValue;
    // A duration that is negative, infinite or not a number becomes 0.
    t->duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
    return t;
}

Tweener* TweenManager::To(Tweener::TextGetter getter, Tweener::TextSetter setter, std::string endValue,
                          float duration) {
    Tweener* t = Spawn<Tweener>();
    t->kind_ = TweenValueKind::Text;
    Tweener::TextParts& text = t->Text();
    text.getter = std::move(getter);
    text.setter = std::move(setter);
    text.end = std::move(endValue);
    t->duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
    t->ease_ = Ease::Linear;
    return t;
}

Tweener* TweenManager::Punch(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& direction,
                             float duration, int vibrato, float elasticity) {
    // The direction travels in end_, where a plain tween keeps its goal; motion_ tells the two
    // apart.
    Tweener* t = To(std::move(getter), std::move(setter), direction, duration, TweenValueKind::Vector3);
    t->motion_ = Tweener::Motion::Punch;
    t->vibrato_ = std::max(1, vibrato);
    t->elasticity_ = std::clamp(elasticity, 0.0f, 1.0f);
    t->ease_ = Ease::Linear;
    return t;
}

Tweener* TweenManager::Shake(Tweener::Getter getter, Tweener::Setter setter, const TweenValue& strength, float duration,
                             int vibrato, bool fadeOut) {
    Tweener* t = To(std::move(getter), std::move(setter), strength, duration, TweenValueKind::Vector3);
    t->motion_ = Tweener::Motion::Shake;
    t->vibrato_ = std::max(1, vibrato);
    t->fadeOut_ = fadeOut;
    // The generation changes from spawn to spawn, so shakes started together get different seeds.
    t->seed_ = t->handle_.generation;
    t->ease_ = Ease::Linear;
    return t;
}

Sequence* TweenManager::CreateSequence() { return Spawn<Sequence>(); }

// A handle is good while its generation matches the slot's. Example: handle {3, 7} resolves until
// its tween is killed and slot 3 drops to 0; once the slot is reused as generation 12, the old
// handle still gives null. The bounds check matters after Reset, when the table is shorter.
Tween* TweenManager::Resolve(const TweenHandle& handle) {
    ManagerState& m = M();
    if (handle.generation == 0 || handle.slot >= m.slots.size()) return nullptr;
    const Slot& slot = m.slots[handle.slot];
    return slot.generation == handle.generation ? slot.tween.get() : nullptr;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ManagerState& m = M();
    if (m.updating) return;
    m.updating = true;
    const float scale = m.settings.timeScale;
    const std::size_t n = m.listed.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween* t = m.listed[i];
        if (!t->active_ || !t->playing_ || t->sequenced_) continue;
        // Example: scaledDelta 0.02 with a global scale of 0.5 and a tween scale of 3 gives 0.03.
        // An independent tween swaps the frame's delta; both scales still apply.
        const float delta = (t->independentUpdate_ ? unscaledDelta : scaledDelta) * scale * t->timeScale;
        if (t->type_ == TweenType::Tweener && static_cast<Tweener*>(t)->AdvanceWithinCycle(delta)) continue;
        t->Advance(delta);
    }
    m.updating = false;
    if (m.compactDue && detail::tweenCallbackDepth == 0) Compact();
}

namespace {
// Runs after Tween::Reset and still reads the slot from the handle, so Reset must leave handle_ as
// it is.
void ReturnToPool(ManagerState& m, Tween& t) {
    const std::uint32_t index = t.handle().slot;
    const bool sequence = t.type() == TweenType::Sequence;
    // Read at recycling time, not at creation. With it off, the object is freed and just its slot
    // is kept for reuse.
    if (m.settings.defaultRecyclable) {
        (sequence ? m.freeSequences : m.freeTweeners).push_back(index);
    } else {
        m.slots[index].tween.reset();
        m.emptySlots.push_back(index);
    }
}
}  // namespace

// Call it outside Update and outside every callback: it shifts listed in place and resets killed
// tweens, callbacks included.
void TweenManager::Compact() {
    ManagerState& m = M();
    m.compactDue = false;
    std::size_t kept = 0;
    for (Tween* t : m.listed) {
        // Adopted tweens leave the list here without a reset, because they are still alive inside
        // their sequence.
        if (t->active_ && !t->sequenced_) {
            m.listed[kept++] = t;
            continue;
        }
        t->listed_ = false;
        if (t->killed_) {
            t->Reset();  // lets go of callbacks and targets now, not at reuse
            ReturnToPool(m, *t);
        }
    }
    m.listed.resize(kept);
    // Killed tweens of sequences: their callbacks may have been running when they were killed,
    // so they are cleared only here, outside every callback.
    for (Tween* t : m.dead) {
        t->Reset();
        ReturnToPool(m, *t);
    }
    m.dead.clear();
}

// The order matters: flags and generation change first, so a second kill from OnKill returns at
// once and handles already read null while the callback runs. A sequence kills its items before
// its own OnKill fires. The object goes back to the pool in Compact, not here.
void TweenManager::Despawn(Tween& t) {
    if (t.killed_ || !t.active_) return;
    ManagerState& m = M();
    t.killed_ = true;
    t.active_ = false;
    t.playing_ = false;
    m.slots[t.handle_.slot].generation = 0;
    if (t.type() == TweenType::Sequence) static_cast<Sequence&>(t).KillItems();
    if (!m.silent) t.FireEvent(&TweenExtras::onKill, "OnKill");
    // Compact finds a listed tween by walking listed; putting it in dead as well would pool its
    // slot twice.
    if (!t.listed_) m.dead.push_back(&t);
    m.compactDue = true;
}

void TweenManager::DespawnSequenced(Tween& t) {
    t.sequenced_ = false;
    Despawn(t);
}

void TweenManager::Adopt(Tween& t) {
    t.sequenced_ = true;
    M().compactDue = true;
}

// Goes around Despawn, so no OnKill fires. Clearing slots destroys the tweens, pooled ones too:
// raw Tween pointers end here, while handles read null. The settings return to their defaults.
void TweenManager::Reset() {
    ManagerState& m = M();
    for (Slot& slot : m.slots)
        if (slot.tween) {
            slot.tween->active_ = false;
            slot.tween->killed_ = true;
        }
    m.slots.clear();
    m.listed.clear();
    m.freeTweeners.clear();
    m.freeSequences.clear();
    m.emptySlots.clear();
    m.dead.clear();
    m.updating = false;
    m.compactDue = false;
    m.reserved = false;
    const std::uint32_t generation = m.nextGeneration;
    m.settings = TweenSettings{};
    m.nextGeneration = generation;  // handles from before the reset stay null
}

// ---- global controls -----------------------------------------------------------------------------

int TweenManager::Kill(const TweenId& id, bool complete) {
    // Reaches and counts top-level tweens; items go down with their sequence and are not counted.
    return ForEachListed(ById(id), [complete](Tween& t) { t.Kill(complete); });
}
int TweenManager::Kill(const Object* target, bool complete) {
    return ForEachListed(ByTarget(target), [complete](Tween& t) { t.Kill(complete); });
}
int TweenManager::KillAll(bool complete) {
    return ForEachListed(Any(), [complete](Tween& t) { t.Kill(complete); });
}
// Despawn is called directly, so nothing completes first. The silent flag also covers the items a
// sequence kills on the way, and the old value is put back in case one such call runs inside
// another.
int TweenManager::KillOwnedBy(const void* owner) {
    if (!owner) return 0;
    ManagerState& m = M();
    const bool wasSilent = m.silent;
    m.silent = true;
    const int n = ForEachListed([owner](const Tween& t) { return t.owner() == owner; }, [](Tween& t) { Despawn(t); });
    m.silent = wasSilent;
    // Compacting at once releases the callbacks now instead of holding them until the next update.
    if (m.compactDue && !m.updating && detail::tweenCallbackDepth == 0) Compact();
    return n;
}
int TweenManager::Complete(const TweenId& id) {
    return ForEachListed(ById(id), [](Tween& t) { t.Complete(); });
}
int TweenManager::Complete(const Object* target) {
    return ForEachListed(ByTarget(target), [](Tween& t) { t.Complete(); });
}
int TweenManager::CompleteAll() {
    return ForEachListed(Any(), [](Tween& t) { t.Complete(); });
}
int TweenManager::Pause(const TweenId& id) {
    return ForEachListed(ById(id), [](Tween& t) { t.Pause(); });
}
int TweenManager::Pause(const Object* target) {
    return ForEachListed(ByTarget(target), [](Tween& t) { t.Pause(); });
}
int TweenManager::PauseAll() {
    return ForEachListed(Any(), [](Tween& t) { t.Pause(); });
}
int TweenManager::Play(const TweenId& id) {
    return ForEachListed(ById(id), [](Tween& t) { t.Play(); });
}
int TweenManager::Play(const Object* target) {
    return ForEachListed(ByTarget(target), [](Tween& t) { t.Play(); });
}
int TweenManager::PlayAll() {
    return ForEachListed(Any(), [](Tween& t) { t.Play(); });
}
int TweenManager::Restart(const TweenId& id, bool includeDelay) {
    return ForEachListed(ById(id), [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int TweenManager::Restart(const Object* target, bool includeDelay) {
    return ForEachListed(ByTarget(target), [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int TweenManager::RestartAll(bool includeDelay) {
    return ForEachListed(Any(), [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int TweenManager::Rewind(const TweenId& id, bool includeDelay) {
    return ForEachListed(ById(id), [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}
int TweenManager::Rewind(const Object* target, bool includeDelay) {
    return ForEachListed(ByTarget(target), [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}
int TweenManager::RewindAll(bool includeDelay) {
    return ForEachListed(Any(), [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}
int TweenManager::Goto(const TweenId& id, float to, bool andPlay) {
    return ForEachListed(ById(id), [to, andPlay](Tween& t) { t.Goto(to, andPlay); });
}
int TweenManager::Goto(const Object* target, float to, bool andPlay) {
    return ForEachListed(ByTarget(target), [to, andPlay](Tween& t) { t.Goto(to, andPlay); });
}
int TweenManager::TogglePause(const TweenId& id) {
    return ForEachListed(ById(id), [](Tween& t) { t.TogglePause(); });
}
int TweenManager::TogglePause(const Object* target) {
    return ForEachListed(ByTarget(target), [](Tween& t) { t.TogglePause(); });
}

bool TweenManager::IsTweening(const TweenId& id, bool alsoPlaying) {
    return ForEachListed(ById(id), [](Tween&) {}) > 0 &&
           (!alsoPlaying ||
            ForEachListed([&](const Tween& t) { return t.id() == id && t.IsPlaying(); }, [](Tween&) {}) > 0);
}
bool TweenManager::IsTweening(const Object* target, bool alsoPlaying) {
    return ForEachListed(
               [&](const Tween& t) { return target && t.HasTarget(target) && (!alsoPlaying || t.IsPlaying()); },
               [](Tween&) {}) > 0;
}
int TweenManager::TotalPlayingTweens() {
    return ForEachListed([](const Tween& t) { return t.IsPlaying(); }, [](Tween&) {});
}
int TweenManager::TotalActiveTweens() {
    return ForEachListed(Any(), [](Tween&) {});
}
// Empty slots and killed tweens still waiting for Compact are not in this count.
int TweenManager::PooledTweens() { return static_cast<int>(M().freeTweeners.size() + M().freeSequences.size()); }

}  // namespace engine
