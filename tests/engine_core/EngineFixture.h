/*
 * Each hook a Recorder receives becomes one string in a log shared by the whole process, and
 * Frames steps the engine so that hooks fire. SetUp resets the engine before clearing the log, so
 * anything logged by the reset is dropped too. A fixture that overrides SetUp has to call the base
 * version first.
 */
#pragma once
// A fresh engine per test, a log of lifecycle events, and a component that records its hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"

namespace enginetest {

// Lifecycle events in the order they happened: "A.Awake", "A.Update", ...
std::vector<std::string>& Events();
// Returns copies in log order, so a result stays valid after the log is cleared.
std::vector<std::string> EventsOf(const std::string& prefix);

class Recorder : public engine::Component {
    ENGINE_TYPE(Recorder, engine::Component)
public:
    std::string tag() const;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void Note(const std::string& what) const;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;

    // Replaces the object's name in event tags unless it is empty.
    std::string label;
    int counter = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterType<Recorder>();
        Events().clear();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // With the default delta one fixed step falls due per frame.
    static void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
    }
};

}  // namespace enginetest
