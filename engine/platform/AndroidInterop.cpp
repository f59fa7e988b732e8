/*
 * Holds one current activity for the whole process, which callers receive as a shared pointer.
 */
#include "engine/platform/AndroidInterop.h"

#include "engine/platform/ScriptedActivity.h"

namespace engine {

namespace {
std::shared_ptr<AndroidJavaObject>& Activity() {
    static std::shared_ptr<AndroidJavaObject> activity;
    return activity;
}
}  // namespace

std::shared_ptr<AndroidJavaObject> AndroidInterop::CurrentActivity() { return Activity(); }

void AndroidInterop::Configure(const std::optional<ActivityScript>& script) {
    // Without a script the current activity is cleared; a caller still holding the previous
    // pointer keeps that object alive.
    Activity() = script ? std::make_shared<ScriptedActivity>(*script) : nullptr;
}

void AndroidInterop::SetCurrentActivity(std::shared_ptr<AndroidJavaObject> activity) {
    Activity() = std::move(activity);
}

}  // namespace engine
