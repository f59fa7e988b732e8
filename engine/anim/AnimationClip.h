#pragma once
// engine::AnimationClip: curves bound to properties of an object and its children (by path, type
// and property name, see AnimatedProperty) and events at times. Its length is the time of the
// last key of any curve (or of the last event). Clips are assets: a bundle stores them as
// "AnimationClip" (JSON, AnimationClipFormat); clips loaded so far are found by name for object
// templates (Find). Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/WrapMode.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class GameObject;

struct CurveBinding {
    std::string path;
    std::string type;
    std::string propertyName;
    AnimationCurve curve;
};

class AnimationClip : public Object {
    ENGINE_TYPE(AnimationClip, Object)
public:
    AnimationClip() : Object("AnimationClip") {}
    explicit AnimationClip(std::string name) : Object(std::move(name)) {}

    float length() const;
    float frameRate = 60;
    WrapMode wrapMode = WrapMode::Default;
    bool legacy = true;

    // Adds or replaces the curve of one property; an empty curve removes it.
    void SetCurve(std::string_view relativePath, std::string_view type, std::string_view propertyName,
                  AnimationCurve curve);
    void ClearCurves() { curves_.clear(); }
    const std::vector<CurveBinding>& curves() const { return curves_; }
    bool empty() const { return curves_.empty(); }

    void AddEvent(AnimationEvent event);
    const std::vector<AnimationEvent>& events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    // Drops the events whose callbacks an owner gave (its code is gone).
    void RemoveEventsOwnedBy(const void* owner);

    // Applies every curve at `time` to the objects below root, at full weight.
    void SampleAnimation(GameObject* root, float time) const;

    // Keeps a weak entry so templates can name the clip; Find returns null once it is gone.
    static void Remember(const std::shared_ptr<AnimationClip>& clip);
    static std::shared_ptr<AnimationClip> Find(std::string_view name);

private:
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
