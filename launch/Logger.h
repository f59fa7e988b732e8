#pragma once
// Logger: the one logging facade of the shell. Ordinary lines carry the local date and time,
// " -- " and the message; error lines carry no prefix. Texts take {0}, {1}... placeholders, which
// are filled only when at least one argument is given (so braces in a plain text stay as written).
// Callable from any thread; the queueing forms hand the line to LoggerHelper, which writes it on
// the main thread at the next frame.
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

class Logger {
public:
    template <class... Args>
    static void Log(std::string_view text, Args&&... args) {
        WriteLog(Format(text, std::forward<Args>(args)...));
    }
    // A value's text as an ordinary line without the date-time prefix; Log(value) for a value
    // that is not a text.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Log(const T& value) { LogValue(value); }
    // Booleans read "True"/"False", as the game's other texts of values do.
    template <class T>
    static void LogValue(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            WriteRaw(value ? "True" : "False");
        } else {
            WriteRaw(fmt::format("{}", value));
        }
    }
    template <class... Args>
    static void LogError(std::string_view text, Args&&... args) {
        WriteError(Format(text, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Assert(bool condition, std::string_view text, Args&&...) {
        if (!condition) WriteError("Assert failed! Message:\n" + std::string(text));
    }
    template <class... Args>
    static void LogToMainThread(std::string_view text, Args&&... args) {
        QueueLog(Format(text, std::forward<Args>(args)...), false);
    }
    template <class... Args>
    static void LogErrorToMainThread(std::string_view text, Args&&... args) {
        QueueLog(Format(text, std::forward<Args>(args)...), true);
    }
    // The text, "\r\n", then one "{file} {function}\r\n" line per frame of the current call stack.
    static void LogStackTrace(std::string_view text);
    // The frames of the current call stack, one "{file} {function}\r\n" each, from the caller
    // outwards; `skip` more frames of the caller's own are left out.
    static std::string StackTrace(int skip = 0);

    // Error reports: a pending list, a batch and a gate (see CheckReportError).
    static void CheckReportError();
    static void AddError(std::string_view text);
    static void OnUploadStringCompleted();
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Writes each key and value as an ordinary line, then posts the fields as a form to the log
    // endpoint (app.json "log") with a 10 s time-out. `finished`, when given, runs once the post
    // has ended in any way (answer, failure or time-out).
    static void SendToHttpSvr(const Fields& fields, std::function<void()> finished = {});
    static constexpr float REPORT_TIME_OUT = 10;
    // The heap in use, in whole mebibytes, followed by " mb".
    static std::string useMemory();

    // Report state, main thread only.
    static std::list<std::string> m_errorList;
    static bool m_canTakeError;
    static int counter;
    static std::string sb;

    static std::string clientVerstion;
    static std::string loginUid;
    static std::string localIP;
    static std::string platName;
    static std::string sceneName;
    static std::string DEBUG_BUILD_VER;
    static std::string platChannel;

    // The date-time prefix of an ordinary line ("12/22/2026 20:49:16 -- ").
    static std::string TimePrefix();

    template <class... Args>
    static std::string Format(std::string_view text, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return std::string(text);
        } else {
            return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
        }
    }

private:
    static void WriteLog(const std::string& text);
    static void WriteRaw(const std::string& text);
    static void WriteError(const std::string& text);
    static void QueueLog(std::string text, bool isError);
    static void TakeBatch();
};
