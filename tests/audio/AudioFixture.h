#pragma once
// A fresh engine with the audio manager initialised, the mixer's output captured, and frames of
// 1/64 s: 750 samples a block and fade steps that are exact in binary, so a fade of 0.5 s ends
// in frame 32 to the sample.
#include <gtest/gtest.h>

#include <memory>

#include "audio/AudioManager.h"
#include "engine/runtime/Engine.h"
#include "tests/support/AudioCapture.h"

namespace audiotest {

constexpr double DT = 1.0 / 64;

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        capture = std::make_unique<testsupport::AudioCapture>();
        manager = GameAudio::AudioManager::Instance();
        manager->InitAudio();
    }
    void TearDown() override {
        capture.reset();
        engine::Engine::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(DT);
    }

    std::unique_ptr<testsupport::AudioCapture> capture;
    GameAudio::AudioManager* manager = nullptr;
};

}  // namespace audiotest
