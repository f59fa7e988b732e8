#pragma once
// LoggerHelper: the logging service on the scene. It re-writes the engine's own errors,
// assertions and exceptions as error lines with their stack trace, writes the lines other threads
// queued at the next frame, and is the entry of the periodic error-report check.
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "binding/HookSlot.h"
#include "engine/runtime/Debug.h"
#include "launch/MonoSingleton.h"

#define LOGGER_HELPER_HOOKS(OP, CTOR) \
    CTOR()                            \
    OP(Init, 0)                       \
    OP(LogHandler, 0)                 \
    OP(LogToMainThread, 0)            \
    OP(Update, 0)                     \
    OP(CheckReport, 0)                \
    OP(Dispose, 0)
BINDING_HOOK_TABLE(LoggerHelperHooks, "LoggerHelper", LOGGER_HELPER_HOOKS);

class LoggerHelper : public MonoSingleton<LoggerHelper> {
    ENGINE_TYPE(LoggerHelper, engine::Component)

public:
    enum class LOG_TYPE { LOG = 0, LOG_ERR = 1 };
    struct log_info {
        LOG_TYPE type;
        std::string msg;
    };

    LoggerHelper();
    ~LoggerHelper() override;

    void LogHandler(std::string_view condition, std::string_view stackTrace, engine::LogType type);
    // Queues a line for the main thread; callable from any thread, before the service exists too
    // (the queue is class-wide, so a worker thread never has to create the component).
    static void LogToMainThread(LOG_TYPE type, std::string msg);
    void Update() override;
    void CheckReport();
    void Dispose() override;

    // The lines queued and not yet written (for tests and diagnostics).
    static std::size_t PendingCount();

protected:
    void Init() override;

private:
    // An engine message that arrived on another thread, for LogHandler on the main thread.
    struct EngineMessage {
        std::string condition;
        std::string stackTrace;
        engine::LogType type;
    };
    void RunQueuedEngineMessages();

    std::mutex engineMessagesLock_;
    std::vector<EngineMessage> engineMessages_;
    std::thread::id mainThread_;
    static inline std::mutex logListLock;
    static inline std::vector<log_info> logList;
    std::vector<log_info> tmpLogList;
    int logHandlerId_ = -1;
};
