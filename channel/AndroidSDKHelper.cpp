/*
 * Both entry points look up the current activity, call the named method on it and turn every
 * reported failure into a log line. The void form drops the outcome, while the string form gives
 * none, so its callers need a fallback of their own.
 */
#include "channel/AndroidSDKHelper.h"

#include <exception>

#include "engine/platform/AndroidInterop.h"
#include "launch/Logger.h"

namespace {

void LogFailure(const std::string& methodName, const std::string& message) {
    Logger::Log("call sdk get exception methodName:" + methodName + " message: " + message);
}

}  // namespace

void AndroidSDKHelper::FuncCall(const std::string& methodName, const std::vector<std::string>& param) {
    // The lookup sits inside the try as well, so a standard exception from it is logged like one
    // from the call.
    try {
        auto activity = engine::AndroidInterop::CurrentActivity();
        if (!activity) return;
        engine::JavaCallResult result = activity->Call(methodName, param);
        // A failure can also come back as a result instead of an exception, hence the second path
        // to the log.
        if (!result.ok) LogFailure(methodName, result.error);
    } catch (const std::exception& ex) {
        LogFailure(methodName, ex.what());
    }
}

std::optional<std::string> AndroidSDKHelper::FuncCallGetString(const std::string& methodName,
                                                               const std::vector<std::string>& param) {
    try {
        auto activity = engine::AndroidInterop::CurrentActivity();
        if (!activity) return std::nullopt;
        engine::JavaCallResult result = activity->CallString(methodName, param);
        if (!result.ok) {
            LogFailure(methodName, result.error);
            return std::nullopt;
        }
        return result.value;
    } catch (const std::exception& ex) {
        LogFailure(methodName, ex.what());
        return std::nullopt;
    }
}
