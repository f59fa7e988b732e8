#include "launch/LoggerHelper.h"

#include "binding/HookCall.h"
#include "engine/runtime/Application.h"
#include "launch/Logger.h"

namespace {

// Set while the hook writes its own error line, so that line is not handled again.
thread_local bool t_inLogHandler = false;

// Posts the batch just taken with the descriptive values. The gate opens again once the post has
// ended, whatever its outcome: without that the first report would be the last one of the run.
void SendReport() {
    Logger::SendToHttpSvr(
        {
            {"clientVerstion", Logger::clientVerstion},
            {"loginUid", Logger::loginUid},
            {"localIP", Logger::localIP},
            {"platName", Logger::platName},
            {"sceneName", Logger::sceneName},
            {"DEBUG_BUILD_VER", Logger::DEBUG_BUILD_VER},
            {"platChannel", Logger::platChannel},
            {"useMemory", Logger::useMemory()},
            {"error", Logger::sb},
        },
        [] { Logger::OnUploadStringCompleted(); });
}

}  // namespace

LoggerHelper::LoggerHelper() {
    tmpLogList.reserve(100);
    HOTFIX_CTOR(LoggerHelperHooks, this);
}

LoggerHelper::~LoggerHelper() {
    if (logHandlerId_ >= 0) engine::Debug::RemoveLogMessageReceived(logHandlerId_);
}

void LoggerHelper::Init() {
    HOTFIX(LoggerHelperHooks, Init_0, void, this);
    if (engine::Application::isEditor()) return;
    if (logHandlerId_ >= 0) return;
    // Rule: the engine-message hook runs its Lua part on the main thread only. On another thread
    // the message is queued for Update: that thread holds the log event's lock while it calls
    // us, and a hook would then take the Lua lock, which a main-thread script that logs holds
    // while it waits for the event's lock. The removal of this subscription (destructor) waits
    // for a callback under way, so `this` outlives every call; the weak handle is read on the
    // main thread only.
    mainThread_ = std::this_thread::get_id();
    engine::Ref<LoggerHelper> self(this);
    logHandlerId_ = engine::Debug::AddLogMessageReceived(
        [this, self](std::string_view condition, std::string_view stackTrace, engine::LogType type) {
            if (std::this_thread::get_id() != mainThread_) {
                std::lock_guard lock(engineMessagesLock_);
                engineMessages_.push_back({std::string(condition), std::string(stackTrace), type});
                return;
            }
            if (LoggerHelper* helper = self.Get()) helper->LogHandler(condition, stackTrace, type);
        });
}

void LoggerHelper::LogHandler(std::string_view condition, std::string_view stackTrace, engine::LogType type) {
    HOTFIX(LoggerHelperHooks, LogHandler_0, void, this, std::string(condition), std::string(stackTrace),
           static_cast<int>(type));
    if (engine::Application::isEditor() || t_inLogHandler) return;
    if (type != engine::LogType::Error && type != engine::LogType::Assert && type != engine::LogType::Exception) return;
    t_inLogHandler = true;
    std::string line(condition);
    line += " \n";
    line += stackTrace;
    Logger::LogError(line);
    t_inLogHandler = false;
}

void LoggerHelper::LogToMainThread(LOG_TYPE type, std::string msg) {
    // The queue is class-wide so any thread may queue without the service, but to scripts this is
    // an operation of the service: a hook gets the recorded service (nil when there is none) first.
    HOTFIX(LoggerHelperHooks, LogToMainThread_0, void, mInstance.Get(), static_cast<int>(type), msg);
    std::lock_guard lock(logListLock);
    logList.push_back({type, std::move(msg)});
}

void LoggerHelper::RunQueuedEngineMessages() {
    std::vector<EngineMessage> messages;
    {
        std::lock_guard lock(engineMessagesLock_);
        messages.swap(engineMessages_);
    }
    for (const EngineMessage& m : messages) LogHandler(m.condition, m.stackTrace, m.type);
}

void LoggerHelper::Update() {
    HOTFIX(LoggerHelperHooks, Update_0, void, this);
    RunQueuedEngineMessages();
    {
        std::lock_guard lock(logListLock);
        if (!logList.empty()) {
            tmpLogList.clear();
            tmpLogList.insert(tmpLogList.end(), std::make_move_iterator(logList.begin()),
                              std::make_move_iterator(logList.end()));
            logList.clear();
        }
    }
    for (const auto& entry : tmpLogList) {
        if (entry.type == LOG_TYPE::LOG_ERR) {
            Logger::LogError(entry.msg);
        } else {
            Logger::Log(entry.msg);
        }
    }
    tmpLogList.clear();
}

void LoggerHelper::CheckReport() {
    HOTFIX(LoggerHelperHooks, CheckReport_0, void, this);
    const bool gateWasOpen = Logger::m_canTakeError;
    Logger::CheckReportError();
    if (gateWasOpen && !Logger::m_canTakeError) SendReport();
}

void LoggerHelper::Dispose() {
    HOTFIX(LoggerHelperHooks, Dispose_0, void, this);
    {
        std::lock_guard lock(logListLock);
        logList.clear();
    }
    tmpLogList.clear();
    MonoSingleton::Dispose();
}

std::size_t LoggerHelper::PendingCount() {
    std::lock_guard lock(logListLock);
    return logList.size();
}
