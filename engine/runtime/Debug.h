#pragma once
// engine::Debug: the engine log. Every line goes to the sinks (stderr by default, a log file once
// one is attached, extra sinks such as a test's capture) and then raises the log-message event with
// (condition, stack trace, type). Safe from any thread: the sinks are written under one lock, and
// the event is raised on the calling thread, outside the sink lock, so a subscriber may log
// again. Subscribers run one at a time: they must be quick and must not wait for another thread
// that may be logging.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Order and values follow the usual engine convention (Error = 0 ... Exception = 4).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception".
const char* LogTypeName(LogType type);

class Debug {
public:
    // (condition, stackTrace, type). Subscribers run one at a time, under the event lock.
    using MessageCallback = std::function<void(std::string_view, std::string_view, LogType)>;
    // (type, message): what a sink receives for every line.
    using Sink = std::function<void(LogType, std::string_view)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogAssertion(std::string_view message);
    static void LogException(std::string_view message);
    // One entry point for all kinds; stackTrace is passed on to the event as given.
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Attaches the log file (appended to, created with its folder if missing); an empty path
    // detaches it. Returns false (and logs) when the file cannot be opened.
    static bool SetLogFile(const std::string& path);
    static std::string GetLogFile();
    // stderr is on by default; tests and tools may turn it off.
    static void SetStderrEnabled(bool enabled);

    // Extra sinks (e.g. a capture in tests). Ids are never reused; removing an unknown id is a no-op.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The log-message event.
    static int AddLogMessageReceived(MessageCallback callback);
    static void RemoveLogMessageReceived(int id);
};

}  // namespace engine
