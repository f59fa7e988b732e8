// Shortcuts on engine objects, and safe mode: a tween whose target is destroyed is killed.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine_tween/TweenFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::TweenManager;
using engine::TweenShortcuts;
using engine::Vector3;
using tweentest::TweenTest;

// The parent's offset of 100 tells world space from local space: halfway, the world position is
// (105, 10, 0) and the local one (5, 10, 0). A move that took its end value as local would miss
// both.
TEST_F(TweenTest, TransformShortcutsMoveScaleAndRotate) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({100, 0, 0});
    GameObject* go = GameObject::Create("Box", parent);
    engine::Transform* t = go->transform();
    TweenShortcuts::DOMove(t, {110, 20, 0}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOScale(t, 3, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOLocalRotate(t, {0, 0, 90}, 1)->SetEase(engine::Ease::Linear);
    Frames(4);
    EXPECT_EQ(t->position(), Vector3(105, 10, 0));
    EXPECT_EQ(t->localPosition(), Vector3(5, 10, 0));
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(t->localEulerAngles().z, 45, 1e-3);
    EXPECT_NEAR(t->localEulerAngles().x, 0, 1e-3);
    EXPECT_TRUE(TweenManager::IsTweening(t));
    // The shortcuts register the transform as their target, so one call finds the move, the scale
    // and the rotation. It also clears them away before the next rotation, which they would
    // otherwise disturb.
    EXPECT_EQ(TweenManager::Kill(t), 3);
    // The shortest way: from 0 to 270 degrees turns back through -45.
    TweenShortcuts::DORotate(t, {0, 0, 270}, 1)->SetEase(engine::Ease::Linear);
    // The angle still stands at 45 from the killed tween. It is reset after DORotate is called but
    // before the first frame, which works because the start is read when the tween begins. From 45
    // the shortest way would be -135 degrees, and halfway would read 337.5 instead of 315.
    t->SetLocalEulerAngles({0, 0, 0});
    Frames(4);
    EXPECT_NEAR(t->localEulerAngles().z, 315, 1e-3);
}

TEST_F(TweenTest, PunchAndShakeEndWhereTheyStarted) {
    engine::Transform* t = GameObject::Create("Box")->transform();
    t->SetLocalPosition({1, 2, 3});
    TweenShortcuts::DOPunchPosition(t, {0, 10, 0}, 1, 4);
    engine::Transform* s = GameObject::Create("Shaken")->transform();
    TweenShortcuts::DOShakePosition(s, 1, {5, 5, 0}, 8);
    Frames(1);  // 1/8 into four swings: the punch is on its way out
    EXPECT_GT(t->localPosition().y, 2);
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
    // A single sample might happen to lie at the origin, so movement is gathered over six frames.
    // The strength bounds the offset, at most 5 on x, and its zero on z keeps that axis still.
    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        const Vector3 p = s->localPosition();
        moved = moved || p.x != 0 || p.y != 0;
        EXPECT_LE(std::abs(p.x), 5);
        EXPECT_EQ(p.z, 0);
    }
    EXPECT_TRUE(moved);
    // Nine frames in all make 1.125 seconds, one frame past the end of both tweens, so the exact
    // comparisons see their resting values.
    Frames(2);
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(s->localPosition(), Vector3(0, 0, 0));
}

TEST_F(TweenTest, InterfaceShortcuts) {
    GameObject* go = GameObject::Create("Panel");
    auto* rt = go->AddComponent<engine::RectTransform>();
    auto* group = go->AddComponent<engine::CanvasGroup>();
    auto* image = GameObject::Create("Bar", go)->AddComponent<engine::Image>();
    auto* text = GameObject::Create("Score", go)->AddComponent<engine::Text>();
    auto* label = GameObject::Create("Label", go)->AddComponent<engine::Text>();
    auto* slider = GameObject::Create("Slider", go)->AddComponent<engine::Slider>();
    auto* source = go->AddComponent<engine::AudioSource>();
    // These values fix where the tweens begin: the fill runs from 0 to 1, the text grows from no
    // characters, and the slider's range is widened to take the end value of 10.
    slider->SetMaxValue(10);
    image->SetFillAmount(0);
    label->SetText("");
    TweenShortcuts::DOAnchorPos(rt, {200, -40}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOSizeDelta(rt, {300, 100}, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOFade(group, 0, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOColor(image, engine::Color(1, 0, 0, 1), 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOFillAmount(image, 1, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOCounter(text, 0, 100, 1)->SetEase(engine::Ease::Linear);
    // No ease is set here, unlike on the other tweens, yet the text is expected to grow linearly:
    // half of five characters is 2.5, which rounds up to the three of "Hel".
    TweenShortcuts::DOText(label, "Hello", 1);
    TweenShortcuts::DOValue(slider, 10, 1)->SetEase(engine::Ease::Linear);
    TweenShortcuts::DOFade(source, 0, 1)->SetEase(engine::Ease::Linear);
    Frames(4);
    EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(100, -20));
    // The size started at its default of (100, 100), so x is halfway to 300 while y, already at
    // its end value, stays put.
    EXPECT_EQ(rt->sizeDelta(), engine::Vector2(200, 100));
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_EQ(image->color(), engine::Color(1, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_EQ(text->text(), "50");
    EXPECT_EQ(label->text(), "Hel");  // 2.5 of 5 characters, rounded
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    Frames(4);
    EXPECT_EQ(text->text(), "100");
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_FLOAT_EQ(group->alpha(), 0);
}

// The string has six bytes but five characters, and progress counts characters. Counting bytes
// could cut é in half and leave invalid UTF-8 in the label. The escape \xA9 ends at the l, which
// is no hex digit; a letter from a to f there would be read as part of it.
TEST_F(TweenTest, TextTweenRevealsWholeCharacters) {
    auto* label = GameObject::Create("Label")->AddComponent<engine::Text>();
    label->SetText("");
    TweenShortcuts::DOText(label, "h\xC3\xA9llo", 1);  // "héllo": é is two bytes
    Frames(2);                                         // 1.25 of 5: one character
    EXPECT_EQ(label->text(), "h");
    Frames(1);  // 1.875: two
    EXPECT_EQ(label->text(), "h\xC3\xA9");
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweenWithoutTouchingIt) {
    testsupport::LogCapture log;
    GameObject* go = GameObject::Create("Doomed");
    int kills = 0, updates = 0;
    // A handle is kept instead of the pointer, because the tween is expected to be gone by the
    // time it is checked.
    engine::TweenHandle h = TweenShortcuts::DOMove(go->transform(), {10, 0, 0}, 1)
                                ->OnKill([&] { ++kills; })
                                ->OnUpdate([&] { ++updates; })
                                ->handle();
    // Also inside a sequence, where the sequence plays on without it.
    GameObject* other = GameObject::Create("AlsoDoomed");
    float v = 0;
    engine::Sequence* s = TweenManager::CreateSequence();
    s->Append(TweenShortcuts::DOLocalMoveX(other->transform(), 5, 1))->Join(FloatTween(v, 1, 1));
    Frames(2);
    EXPECT_EQ(updates, 2);
    engine::Object::DestroyImmediate(go);
    engine::Object::DestroyImmediate(other);
    // The tweens get frames after their targets have gone. The count of updates must stay at 2,
    // which shows that the kill comes before another update, and v reaches 0.75 after six frames
    // because the sequence drops the dead item and keeps its own time.
    Frames(4);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(updates, 2);
    EXPECT_FLOAT_EQ(v, 0.75f);
    EXPECT_EQ(log.ErrorCount(), 0u);
    // Without a target there is no tween to return, so a caller that chains on the result needs a
    // target that exists.
    EXPECT_EQ(TweenShortcuts::DOMove(nullptr, {1, 1, 1}, 1), nullptr);
}

TEST_F(TweenTest, DestroyAtTheEndOfTheFrameIsSeenInTheNextFrame) {
    GameObject* go = GameObject::Create("Later");
    TweenShortcuts::DOScale(go->transform(), 2, 1);
    engine::Object::Destroy(go);
    // Three frames are 0.375 seconds of a tween that lasts one second, so it cannot have ended by
    // itself: a count of 0 means the destroyed target ended it.
    Frames(3);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, PoolReusesKilledTweens) {
    float v = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) FloatTween(v, 1, 1);
        TweenManager::KillAll();
        // Killed tweens go back to the pool during a frame. Without this step the next round would
        // find the pool empty and create new tweens, and the count below would pass 100.
        Frames(1);
    }
    EXPECT_EQ(TweenManager::PooledTweens(), 100);
    // The setting applies to tweens created from here on. The next one is still taken out of the
    // pool, which leaves 99, but is not put back when killed.
    TweenManager::settings().defaultRecyclable = false;
    FloatTween(v, 1, 1)->Kill();
    Frames(1);
    EXPECT_EQ(TweenManager::PooledTweens(), 99);  // destroyed, not pooled
}

}  // namespace
