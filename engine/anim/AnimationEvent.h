#pragma once
// engine::AnimationEvent: a call a clip makes when its playing time passes `time`. With a
// callback (set from code or Lua) the callback runs; otherwise functionName goes to the animated
// object as a message (GameObject::SendMessage) with the one parameter that is set.
#include <functional>
#include <string>

namespace engine {

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    std::function<void(const AnimationEvent&)> callback;
    // Who gave the callback (a script environment), for AnimationClip::RemoveEventsOwnedBy.
    const void* owner = nullptr;
};

}  // namespace engine
