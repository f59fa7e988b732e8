#pragma once
// AndroidSDKHelper: calls a public method of the current Android activity by name with string
// arguments. The activity is looked up afresh at every call; without one nothing happens. A call
// that fails on the Android side is logged and otherwise ignored. Main thread only; the call
// blocks until the Android method returns.
#include <optional>
#include <string>
#include <vector>

class AndroidSDKHelper {
public:
    AndroidSDKHelper() = default;

    static void FuncCall(const std::string& methodName, const std::vector<std::string>& param);
    // The method's string answer; none without an activity, for a null answer or a failed call.
    static std::optional<std::string> FuncCallGetString(const std::string& methodName,
                                                        const std::vector<std::string>& param);
};
