#pragma once
// AndroidJavaObject: an object on the Android side that the game calls by method name with
// string arguments. A call returns nothing or a string (which may be null); it may fail, with
// the message of the error raised on that side. Calls are synchronous, on the main thread.
// Results of long operations come back later as scene messages (SceneMessages).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct JavaCallResult {
    bool ok = true;
    std::optional<std::string> value;  // the string answer; none for null or a call without one
    std::string error;                 // set when !ok

    static JavaCallResult Failed(std::string message) { return {false, std::nullopt, std::move(message)}; }
};

class AndroidJavaObject {
public:
    virtual ~AndroidJavaObject() = default;

    // An instance method that returns nothing.
    virtual JavaCallResult Call(std::string_view method, const std::vector<std::string>& args) = 0;
    // An instance method that returns a string.
    virtual JavaCallResult CallString(std::string_view method, const std::vector<std::string>& args) = 0;
};

}  // namespace engine
