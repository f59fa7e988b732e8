#include "engine/runtime/Debug.h"

#include "engine/runtime/LogText.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::string filePath;
    // Sinks and subscribers draw from this one counter, so an id given to one kind never matches
    // an entry of the other.
    int nextId = 1;
    std::vector<std::pair<int, Debug::Sink>> sinks;
    // The event has its own recursive lock, held while subscribers run: a subscriber may log
    // again on the same thread, and once RemoveLogMessageReceived returns no other thread is still
    // inside (or about to enter) the removed callback.
    std::recursive_mutex eventMutex;
    std::vector<std::pair<int, Debug::MessageCallback>> listeners;

    ~LogState() {
        if (file) std::fclose(file);
    }
};

// Built on first use, which lets code that runs during static initialisation log already.
LogState& State() {
    static LogState state;
    return state;
}

// Stderr and the file carry the type for everything but plain log lines, so a reader can grep
// warnings and errors out of a long run.
std::string FormatLine(LogType type, std::string_view message) {
    std::string line;
    if (type != LogType::Log) {
        line += LogTypeName(type);
        line += ": ";
    }
    line += message;
    line += '\n';
    return line;
}

// The caller holds s.mutex, which is not recursive, so a sink that calls back into Debug would
// lock up its own thread. Flushing the file after each line keeps the line even if the process
// dies right after.
void WriteSinksLocked(LogState& s, LogType type, std::string_view message) {
    if (s.toStderr || s.file) {
        std::string line = FormatLine(type, message);
        if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
        if (s.file) {
            std::fwrite(line.data(), 1, line.size(), s.file);
            std::fflush(s.file);
        }
    }
    for (auto& [id, sink] : s.sinks) sink(type, message);
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enum, for example one made by a cast.
    return "Log";
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogAssertion(std::string_view message) { Write(LogType::Assert, message); }
void Debug::LogException(std::string_view message) { Write(LogType::Exception, message); }

void Debug::Write(LogType type, std::string_view rawMessage, std::string_view rawStackTrace) {
    // Every line leaves printable, whoever receives it: no credentials, no control bytes.
    const std::string messageText = LogText::Printable(rawMessage);
    const std::string stackText = rawStackTrace.empty() ? std::string() : LogText::Printable(rawStackTrace);
    const std::string_view message = messageText;
    const std::string_view stackTrace = stackText;
    LogState& s = State();
    {
        std::lock_guard lock(s.mutex);
        WriteSinksLocked(s, type, message);
    }
    std::lock_guard eventLock(s.eventMutex);
    if (s.listeners.empty()) return;
    // A copy, so that a subscriber may add or remove subscriptions while it runs.
    auto listeners = s.listeners;
    for (auto& [id, cb] : listeners) cb(message, stackTrace, type);
}

bool Debug::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::FILE* opened = nullptr;
    if (!path.empty()) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // The new file is opened before the old one is closed, so a failed open leaves logging as
        // it was.
        opened = std::fopen(path.c_str(), "ab");
        if (!opened) {
            // Logged before s.mutex is taken below, since LogError locks the same mutex.
            LogError("Debug: cannot open log file " + path);
            return false;
        }
    }
    std::lock_guard lock(s.mutex);
    // The swap happens under the lock, so no other thread can be writing to the old file as it
    // closes. With an empty path, opened is null and this only detaches.
    if (s.file) std::fclose(s.file);
    s.file = opened;
    s.filePath = path;
    return true;
}

std::string Debug::GetLogFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.filePath;
}

void Debug::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

int Debug::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& e) { return e.first == id; });
}

int Debug::AddLogMessageReceived(MessageCallback callback) {
    LogState& s = State();
    std::lock_guard eventLock(s.eventMutex);
    int id;
    {
        // The counter belongs to the sink lock, so that is needed even with the event lock held.
        std::lock_guard lock(s.mutex);
        id = s.nextId++;
    }
    s.listeners.emplace_back(id, std::move(callback));
    return id;
}

void Debug::RemoveLogMessageReceived(int id) {
    LogState& s = State();
    std::lock_guard eventLock(s.eventMutex);
    std::erase_if(s.listeners, [id](auto& e) { return e.first == id; });
}

}  // namespace engine
