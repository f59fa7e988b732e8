#pragma once
// A fresh engine and tween manager per test, and frames stepped with a delta that is exact in
// binary (so positions land exactly on the times the cases name).
#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/tween/TweenManager.h"

namespace tweentest {

class TweenTest : public ::testing::Test {
protected:
    static constexpr double DT = 0.125;
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
    static void Frames(int n, double dt = DT) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
    // A float tween writing into `value`, linear unless told otherwise.
    static engine::Tweener* FloatTween(float& value, float to, float duration,
                                       engine::Ease ease = engine::Ease::Linear) {
        engine::Tweener* t =
            engine::TweenManager::To([&value] { return engine::TweenValue(value); },
                                     [&value](const engine::TweenValue& v) { value = v.v[0]; }, to, duration);
        t->SetEase(ease);
        return t;
    }
};

}  // namespace tweentest
