#pragma once
// A fresh engine per test with the render and interface component types registered, and a
// helper that builds objects from template JSON the way bundles deliver them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiTypes.h"
#include "ui/UiComponentTypes.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        RegisterUiComponentTypes();
    }
    void TearDown() override { engine::Engine::Reset(); }

    static engine::GameObject* FromTemplate(const std::string& json) {
        auto prefab = engine::ObjectTemplate::FromJson("test.prefab", json);
        if (!prefab) return nullptr;
        engine::GameObject* go = engine::Object::Instantiate(*prefab);
        return go;
    }

    static void StepFrames(int frames, double dt) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(dt);
    }
};
