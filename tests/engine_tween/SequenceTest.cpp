// Sequences: placement (append, join, insert, intervals, callbacks, prepend), nesting, loops of a
// whole sequence, and what a sequence does to the tweens it holds.
#include <string>
#include <vector>

#include "tests/engine_tween/TweenFixture.h"

namespace {

using engine::Sequence;
using engine::TweenManager;
using tweentest::TweenTest;

// Join starts b together with the tween appended last, and Insert puts d at an absolute time, so
// neither moves the end of the line: 1 + 0.5 + 1 gives the 2.5 seconds expected below. The delay
// of d counts inside the sequence, so it runs from 0.25 + 0.25 = 0.5 to 1.
TEST_F(TweenTest, AppendJoinInsertPlaceTweensOnTheLine) {
    float a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> calls;
    Sequence* s = TweenManager::CreateSequence();
    s->Append(FloatTween(a, 1, 1))      // 0..1
        ->Join(FloatTween(b, 1, 0.5f))  // 0..0.5
        ->AppendInterval(0.5f)          // 1..1.5
        ->AppendCallback([&] { calls.push_back("at 1.5"); })
        ->Append(FloatTween(c, 1, 1))                             // 1.5..2.5
        ->Insert(0.25f, FloatTween(d, 1, 0.5f)->SetDelay(0.25f))  // 0.5..1
        ->InsertCallback(0.75f, [&] { calls.push_back("at 0.75"); })
        ->OnComplete([&] { calls.push_back("complete"); });
    EXPECT_FLOAT_EQ(s->Duration(), 2.5f);
    // Frames count on from the step before, while calls is the running total: 2 + 4 + 4 + 4 + 6 =
    // 20 frames of 0.125 make 2.5 seconds.
    struct Step {
        int frames;
        float a, b, c, d;
        std::size_t calls;
    };
    const std::vector<Step> steps = {
        {2, 0.25f, 0.5f, 0, 0, 0},  // 0.25
        {4, 0.75f, 1, 0, 0.5f, 1},  // 0.75
        {4, 1, 1, 0, 1, 1},         // 1.25
        {4, 1, 1, 0.25f, 1, 2},     // 1.75
        {6, 1, 1, 1, 1, 3},         // 2.5
    };
    float elapsed = 0;
    for (const Step& st : steps) {
        Frames(st.frames);
        elapsed += st.frames * float(DT);
        EXPECT_FLOAT_EQ(a, st.a) << "at " << elapsed;
        EXPECT_FLOAT_EQ(b, st.b) << "at " << elapsed;
        EXPECT_FLOAT_EQ(c, st.c) << "at " << elapsed;
        EXPECT_FLOAT_EQ(d, st.d) << "at " << elapsed;
        EXPECT_EQ(calls.size(), st.calls) << "at " << elapsed;
    }
    // Callbacks fire by their place on the line and not by the order they were added in: the one
    // at 0.75 was added after the one at 1.5.
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.75", "at 1.5", "complete"}));
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

// All three tweens write to v and are created while it is 0, so the values hold only if each reads
// its start when its turn comes. Prepend shifts the two appended tweens by 0.5: 0 to 8 until 0.5,
// 8 to 4 until 1.5, 4 to 2 until 2.5. With a start taken at creation, v would be 2 at 1.0 instead
// of 6.
TEST_F(TweenTest, TweensInASequenceStartFromWhereTheLastOneLeftThem) {
    float v = 0;
    Sequence* s = TweenManager::CreateSequence();
    s->Append(FloatTween(v, 4, 1))->Append(FloatTween(v, 2, 1))->Prepend(FloatTween(v, 8, 0.5f));
    Frames(4);  // 0.5: the prepended tween ended
    EXPECT_FLOAT_EQ(v, 8);
    Frames(4);  // 1.0: halfway from 8 to 4
    EXPECT_FLOAT_EQ(v, 6);
    Frames(8);  // 2.0: halfway from 4 to 2
    EXPECT_FLOAT_EQ(v, 3);
}

// One outer cycle lasts a second: the inner sequence fills 0 to 0.5 and b fills 0.5 to 1. In the
// second, backward cycle the time on the line is 2 minus the elapsed time, so 1.75 seconds shows
// the line at 0.25, with a halfway and b back at 0.
TEST_F(TweenTest, NestedSequencesAndSequenceLoops) {
    float a = 0, b = 0;
    int innerSteps = 0, outerSteps = 0;
    Sequence* inner = TweenManager::CreateSequence();
    inner->Append(FloatTween(a, 1, 0.5f))->OnStepComplete([&] { ++innerSteps; });
    Sequence* outer = TweenManager::CreateSequence();
    outer->Append(inner)->Append(FloatTween(b, 1, 0.5f))->SetLoops(2, engine::LoopType::Yoyo);
    outer->OnStepComplete([&] { ++outerSteps; });
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 1);  // the nested ones belong to it
    Frames(6);                                        // 0.75: inner done, b halfway
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frames(4);  // 1.25: yoyo back to 0.75 on the line
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_EQ(outerSteps, 1);
    Frames(4);  // 1.75: back to 0.25
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frames(2);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_EQ(outerSteps, 2);
    // The backward pass undoes the inner sequence without counting as another step of it, while
    // the outer one counts both of its cycles.
    EXPECT_EQ(innerSteps, 1);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

// The tween has left v at 1 when the second cycle begins. It has to run from its first start
// value, 0, again: 0.25 into a tween of 0.5 gives 0.5, whereas a start read anew would keep v at
// 1.
TEST_F(TweenTest, RestartLoopRewindsTheItems) {
    float v = 0;
    Sequence* s = TweenManager::CreateSequence();
    s->Append(FloatTween(v, 1, 0.5f))->AppendInterval(0.5f)->SetLoops(3);
    Frames(10);  // 1.25 s: second cycle, 0.25 in
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, ItemsAreRefusedOnceTheSequenceStartedAndGlobalControlsSkipThem) {
    float a = 0, b = 0;
    engine::Tweener* item = FloatTween(a, 1, 1);
    item->SetId("item");
    Sequence* s = TweenManager::CreateSequence();
    s->Append(item);
    // Once appended, the tween answers to its sequence, so a kill by id finds nothing to count.
    EXPECT_EQ(TweenManager::Kill("item"), 0);
    Frames(1);
    s->Append(FloatTween(b, 1, 1));
    EXPECT_EQ(s->ItemCount(), 1u);
    // The handle is taken before the kill, as it can still be asked about the tween afterwards,
    // when the raw pointer may refer to a recycled object.
    engine::TweenHandle itemHandle = item->handle();
    s->Kill();
    EXPECT_FALSE(itemHandle.IsValid());
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 1);  // the refused tween plays on its own
    // A nested sequence takes no more items, so a sequence cannot end up inside itself.
    Sequence* outer = TweenManager::CreateSequence();
    Sequence* inner = TweenManager::CreateSequence();
    outer->Append(inner);
    inner->Append(outer);
    EXPECT_EQ(inner->ItemCount(), 0u);
    EXPECT_FALSE(outer->IsSequenced());
    Frames(2);
}

}  // namespace
