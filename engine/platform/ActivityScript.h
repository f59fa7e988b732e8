#pragma once
// ActivityScript: what the stand-in Android activity does, as the "sdk" section of app.json
// describes it. Each method it has answers with a fixed string (or fails with an error message)
// and may send callbacks to a named scene object a number of frames after the call.
// In answers and callback messages, "{0}", "{1}", ... stand for the call's string arguments.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ActivityCallback {
    std::string objectName;
    std::string method;
    std::string message;
    // Delivered by the delayFrames-th message drain after the call (at least the next one).
    int delayFrames = 1;
};

struct ActivityMethod {
    std::optional<std::string> answer;  // what a string call returns; none when absent
    std::optional<std::string> error;   // when set, every call fails with this message
    std::vector<ActivityCallback> callbacks;
};

struct ActivityScript {
    std::map<std::string, ActivityMethod, std::less<>> methods;
};

}  // namespace engine
