#pragma once
// engine::AnimationClipFormat: the JSON text of an animation clip (docs/formats.md, "Animation
// clips"), read from bundles and written by tools. Reading checks every member's type; a text that
// does not make a clip gives null with the reason.
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Value.h"

namespace engine {

class AnimationClipFormat {
public:
    static std::shared_ptr<AnimationClip> Parse(std::string name, std::string_view json, std::string& error);
    // From a parsed document (timelines hold clips inline).
    static std::shared_ptr<AnimationClip> FromValue(std::string name, const Value& doc, std::string& error);
    static std::string Write(const AnimationClip& clip);
    static bool ParseCurve(const Value& doc, AnimationCurve& curve, std::string& error);
    // A curve as ParseCurve reads it: {"keys": [...], "preWrapMode", "postWrapMode"}.
    static Value CurveToValue(const AnimationCurve& curve);
};

}  // namespace engine
