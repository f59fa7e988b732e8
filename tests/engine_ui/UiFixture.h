#pragma once
// A fresh engine with a small screen, the interface types registered, and helpers to build
// objects from template JSON and to step frames.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Instantiates a template document at the root of the active scene.
    static engine::GameObject* Build(std::string_view json);
    static void Frames(int n = 1);
    // The object at a path below root ("Panel/Ok"); fails the test when missing.
    static engine::GameObject* At(engine::GameObject* root, std::string_view path);
};

// An overlay canvas covering the screen, with a raycaster and `children` (JSON array items).
std::string CanvasJson(std::string_view children, std::string_view extraComponents = "");
// A child element: a name, a RectTransform placing it at [x, y, w, h] (lower-left corner and
// size in canvas units, anchored at the lower-left), its components and children.
std::string ElementJson(std::string_view name, float x, float y, float w, float h, std::string_view components = "",
                        std::string_view children = "");

}  // namespace uitest
