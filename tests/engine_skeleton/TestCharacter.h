#pragma once
// A small character for the rendering tests, drawn from flat shapes: an atlas texture painted in
// code and a skeleton (root, body, head, two arms) with "idle" and "wave" animations.
#include <memory>
#include <string>

namespace engine {
class SkeletonDataAsset;
class Texture2D;
}  // namespace engine

namespace skeltest {

std::shared_ptr<engine::Texture2D> CharacterTexture();
std::string CharacterJson();
// Data and atlas together, remembered under `name` for templates.
std::shared_ptr<engine::SkeletonDataAsset> CharacterAsset(const std::string& name = "hero");

}  // namespace skeltest
