#pragma once
// AndroidInterop: the way to the Android side. The current activity exists only when the
// application describes one (the "sdk" section of app.json, see ActivityScript); without it
// CurrentActivity() is null and callers do nothing. Tests may install an activity of their own.
// Main thread only.
#include <memory>
#include <optional>

#include "engine/platform/ActivityScript.h"
#include "engine/platform/AndroidJavaObject.h"

namespace engine {

class AndroidInterop {
public:
    // The activity, looked up afresh by every caller; null when there is none.
    static std::shared_ptr<AndroidJavaObject> CurrentActivity();

    // A scripted activity for a script, none without one.
    static void Configure(const std::optional<ActivityScript>& script);
    static void SetCurrentActivity(std::shared_ptr<AndroidJavaObject> activity);
};

}  // namespace engine
