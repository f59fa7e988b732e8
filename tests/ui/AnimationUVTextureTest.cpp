/*
 * Checks a sprite-sheet animation through the texture scale and offset it leaves on its renderer's
 * material. MakeSheet builds a quad with the animation on it, StepOffsets runs frames and collects
 * the offset after each animation step, and ExpectOffsets compares the list with a table.
 */
#include "ui/AnimationUVTexture.h"

#include <vector>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Time.h"
#include "tests/ui/UiFixture.h"

namespace {

using engine::Material;
using engine::MeshRenderer;
using engine::Vector2;

class AnimationUVTextureTest : public UiFixture {
protected:
    // A quad whose renderer shares `shared` with nobody else yet.
    AnimationUVTexture* MakeSheet(int tileX, int tileY, bool forward, float fps) {
        auto* go = engine::GameObject::Create("Sheet");
        go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::Quad();
        renderer = go->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(shared);
        auto* sheet = go->AddComponent<AnimationUVTexture>();
        sheet->tileX = tileX;
        sheet->tileY = tileY;
        sheet->isForward = forward;
        sheet->countPerSecond = fps;
        return sheet;
    }

    // Steps frames of `dt` and records the offset shown whenever the animation stepped.
    std::vector<Vector2> StepOffsets(AnimationUVTexture* sheet, int frames, double dt) {
        std::vector<Vector2> shown;
        for (int i = 0; i < frames; ++i) {
            const float before = sheet->time;
            engine::Engine::Step(dt);
            // The sheet's timer grows by dt in a plain frame and by less when a step takes its
            // interval off: at 10 steps a second, a 0.025 s frame that steps lowers it by 0.075.
            // The small margin keeps float rounding from passing for a step.
            if (sheet->time < before + static_cast<float>(dt) - 1e-6f)
                shown.push_back(renderer->material()->mainTextureOffset);
        }
        return shown;
    }

    std::shared_ptr<Material> shared = std::make_shared<Material>("Sheet");
    // MakeSheet points this at the newest sheet's renderer, so StepOffsets follows one sheet at a
    // time.
    MeshRenderer* renderer = nullptr;
};

void ExpectOffsets(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
    // A length mismatch ends the helper here, before the loop could read past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[i].x, want[i].x);
        EXPECT_FLOAT_EQ(got[i].y, want[i].y);
    }
}

TEST_F(AnimationUVTextureTest, StartSetsScaleAndFirstOffsetOnOwnInstancesOnly) {
    AnimationUVTexture* sheet = MakeSheet(4, 2, true, 10);
    engine::Engine::Step(0.0);  // Start runs; no time has passed
    Material* own = renderer->material();
    ASSERT_NE(own, shared.get());
    EXPECT_EQ(own->mainTextureScale, Vector2(0.25f, 0.5f));
    EXPECT_EQ(own->mainTextureOffset, Vector2(0, 0.5f));
    EXPECT_EQ(sheet->x, 0);
    EXPECT_EQ(sheet->y, 1);
    // The shared material keeps its defaults; otherwise other renderers using it would show a
    // single cell too.
    EXPECT_EQ(shared->mainTextureScale, Vector2(1, 1));
    EXPECT_EQ(shared->mainTextureOffset, Vector2(0, 0));
}

TEST_F(AnimationUVTextureTest, OffsetsPerStepForwardAndBackward) {
    struct Case {
        const char* name;
        bool forward;
        std::vector<Vector2> shown;
    };
    // The offsets are fractions of the 4 x 2 sheet. Forward, column 3 gives 3/4 = 0.75, and the
    // next step returns to 0 with y half a sheet further. Backward, x 1 gives 1 - 1/4 = 0.75 and x
    // 4 gives 0. The 29 frames make 0.725 s, enough for the seven steps listed.
    const Case cases[] = {
        // The first step shows the starting frame again, then the counters advance.
        {"forward", true, {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 1}, {0.25f, 1}, {0.5f, 1}}},
        // Backward counts x from 1 to tileX, so the sheet's columns run right to left.
        {"backward", false, {{0.75f, 0}, {0.5f, 0}, {0.25f, 0}, {0, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        shared = std::make_shared<Material>("Sheet");
        AnimationUVTexture* sheet = MakeSheet(4, 2, c.forward, 10);
        // 0.025 s frames: a step every fourth frame, 0.1 s apart.
        ExpectOffsets(StepOffsets(sheet, 29, 0.025), c.shown);
    }
}

TEST_F(AnimationUVTextureTest, ALongFrameStepsOnlyOnce) {
    AnimationUVTexture* sheet = MakeSheet(4, 2, true, 10);
    engine::Engine::Step(0.0);
    engine::Engine::Step(0.3);
    // One step takes 0.1 s off the 0.3 s and leaves 0.2 s on the timer, so x moves by one, not
    // three.
    EXPECT_EQ(sheet->x, 1);
    EXPECT_NEAR(sheet->time, 0.2f, 1e-5f);
}

TEST_F(AnimationUVTextureTest, TimeScaleZeroHoldsTheSheet) {
    AnimationUVTexture* sheet = MakeSheet(4, 2, true, 10);
    // Unscaled, the 30 frames would be 1.5 s and move the sheet many times.
    engine::Time::SetTimeScale(0);
    StepFrames(30, 0.05);
    EXPECT_EQ(sheet->x, 0);
    EXPECT_EQ(sheet->time, 0);
}

}  // namespace
