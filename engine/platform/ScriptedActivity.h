#pragma once
// ScriptedActivity: the stand-in Android activity. It has the methods its script lists; each
// answers its configured string, or fails with its configured error, and after a successful
// call queues its callbacks as scene messages. A method the script lacks fails the way a missing
// Java method does. The calls it received are kept, in order, for tests and tools.
#include <string>
#include <vector>

#include "engine/platform/ActivityScript.h"
#include "engine/platform/AndroidJavaObject.h"

namespace engine {

struct ActivityCall {
    std::string method;
    std::vector<std::string> args;
};

class ScriptedActivity : public AndroidJavaObject {
public:
    explicit ScriptedActivity(ActivityScript script);

    JavaCallResult Call(std::string_view method, const std::vector<std::string>& args) override;
    JavaCallResult CallString(std::string_view method, const std::vector<std::string>& args) override;

    const std::vector<ActivityCall>& calls() const { return calls_; }

    // text with "{0}", "{1}", ... replaced by the arguments; other braces stay as they are.
    static std::string Substitute(const std::string& text, const std::vector<std::string>& args);

private:
    JavaCallResult Invoke(std::string_view method, const std::vector<std::string>& args, bool wantsString);

    ActivityScript script_;
    std::vector<ActivityCall> calls_;
};

}  // namespace engine
