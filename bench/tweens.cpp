// The tweening library against plain loops that compute the same values, and its pool.
//
//   floats:    10 000 playing float tweens (OutQuad, looping forever, each writing into its slot
//              of an array) advanced by one frame, TweenManager::Update, against a plain loop that
//              advances 10 000 times, wraps them and writes the same eased values into an array.
//              Goal: at most 3x.
//   positions: 1 000 tweens moving the world positions of 1 000 scene objects (DOMove) advanced
//              by one frame, against a loop that computes the same eased positions and writes them
//              through Transform::SetPosition. Goal: at most 2x.
//   pool:      with the pool warm, 10 000 tweens created and killed per second of frames (167 per
//              frame at 60 frames per second, each with a setter and a completion callback),
//              counted by a global operator new. Goal: no allocation.
// Both sides of a ratio alternate in pairs (bench/PairedRatio.h).
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/PairedRatio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Ease;
using engine::TweenManager;
using engine::TweenValue;

constexpr float DT = 1.0f / 60;

struct Lane {
    float elapsed = 0;
    float duration = 0;
    float from = 0;
    float change = 0;
};

// Durations between 0.5 s and 2 s, so the lanes wrap at different frames.
float DurationOf(int i) { return 0.5f + 0.015f * float(i % 100); }

void FloatRatio() {
    constexpr int N = 10000;
    std::vector<float> tweened(N), plain(N);
    std::vector<Lane> lanes(N);
    engine::Engine::Reset();
    TweenManager::SetTweensCapacity(N, 0);
    for (int i = 0; i < N; ++i) {
        float* slot = &tweened[i];
        lanes[i] = Lane{0, DurationOf(i), 0, float(i)};
        TweenManager::To([slot] { return TweenValue(*slot); }, [slot](const TweenValue& v) { *slot = v.v[0]; },
                         float(i), DurationOf(i))
            ->SetEase(Ease::OutQuad)
            ->SetLoops(-1);
    }
    auto reference = [&] {
        for (int i = 0; i < N; ++i) {
            Lane& l = lanes[i];
            l.elapsed += DT;
            if (l.elapsed >= l.duration) l.elapsed -= l.duration;
            plain[i] = l.from + l.change * engine::EaseValue(Ease::OutQuad, l.elapsed / l.duration);
        }
    };
    auto measured = [] { TweenManager::Update(DT, DT); };
    const bench::Ratio r = bench::MeasureRatio(reference, measured);
    bench::PrintRatio("tweens", "10 000 float tweens per frame", "a plain loop of the same eased values", r, "<= 3");
}

void PositionRatio() {
    constexpr int N = 1000;
    engine::Engine::Reset();
    std::vector<engine::Transform*> tweened, plain;
    std::vector<Lane> lanes(N);
    for (int i = 0; i < N; ++i) {
        tweened.push_back(engine::GameObject::Create("tweened")->transform());
        plain.push_back(engine::GameObject::Create("plain")->transform());
        lanes[i] = Lane{0, DurationOf(i), 0, float(i)};
        engine::TweenShortcuts::DOMove(tweened[i], {float(i), float(i), 0}, DurationOf(i))
            ->SetEase(Ease::OutQuad)
            ->SetLoops(-1);
    }
    auto reference = [&] {
        for (int i = 0; i < N; ++i) {
            Lane& l = lanes[i];
            l.elapsed += DT;
            if (l.elapsed >= l.duration) l.elapsed -= l.duration;
            const float v = l.from + l.change * engine::EaseValue(Ease::OutQuad, l.elapsed / l.duration);
            plain[i]->SetPosition({v, v, 0});
        }
    };
    auto measured = [] { TweenManager::Update(DT, DT); };
    const bench::Ratio r = bench::MeasureRatio(reference, measured);
    bench::PrintRatio("tweens", "1 000 position tweens per frame", "Transform::SetPosition of the same values", r,
                      "<= 2");
}

// One second of frames: 167 tweens made and killed per frame (about 10 000 per second), half of
// them killed by hand and half completing on their own.
long PoolSecond(std::vector<float>& values, int& completions) {
    const long before = allocations.load();
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < 167; ++i) {
            float* slot = &values[i];
            engine::Tweener* t = TweenManager::To([slot] { return TweenValue(*slot); },
                                                  [slot](const TweenValue& v) { *slot = v.v[0]; }, 1, DT / 2);
            t->OnComplete([&completions] { ++completions; });
            if (i % 2) t->Kill();
        }
        TweenManager::Update(DT, DT);
    }
    return allocations.load() - before;
}

void PoolAllocations() {
    engine::Engine::Reset();
    std::vector<float> values(200);
    int completions = 0;
    const long warmUp = PoolSecond(values, completions);
    std::vector<long> seconds;
    for (int i = 0; i < 5; ++i) seconds.push_back(PoolSecond(values, completions));
    long most = 0;
    for (long s : seconds) most = std::max(most, s);
    std::printf(
        "tweens: creating and killing 10 020 tweens per second: %ld allocations in the warm-up second, "
        "at most %ld in each of the next %zu seconds (%d completions; goal 0)\n",
        warmUp, most, seconds.size(), completions);
}

}  // namespace

int main() {
    FloatRatio();
    PositionRatio();
    PoolAllocations();
    engine::Engine::Reset();
    return 0;
}
