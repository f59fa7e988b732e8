/*
 * Passes finished lines to the engine log or to LoggerHelper's queue, and keeps the state of error
 * reporting. Error texts gather in m_errorList until CheckReportError moves them into sb and shuts
 * the m_canTakeError gate. LoggerHelper::CheckReport notices the gate shutting and posts sb
 * through SendToHttpSvr; OnUploadStringCompleted opens it again when the post ends. While it is
 * shut, new errors wait in the list.
 */
#include "launch/Logger.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"
#include "launch/LoggerHelper.h"
#include "launch/SimpleHttp.h"

std::list<std::string> Logger::m_errorList;
bool Logger::m_canTakeError = true;
int Logger::counter = 0;
std::string Logger::sb;

std::string Logger::clientVerstion = "clientVerstion";
std::string Logger::loginUid = "loginUid";
std::string Logger::localIP = "localIP";
std::string Logger::platName = "platName";
std::string Logger::sceneName = "Launch";
std::string Logger::DEBUG_BUILD_VER = "ZEV_ALPHA_1";
std::string Logger::platChannel = "outnet";

std::string Logger::TimePrefix() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Lines may come from any thread, so the result goes into a local buffer rather than the
    // shared one of localtime.
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S", &local);
    return std::string(text.data()) + " -- ";
}

void Logger::WriteLog(const std::string& text) { engine::Debug::Log(TimePrefix() + text); }

void Logger::WriteRaw(const std::string& text) { engine::Debug::Log(text); }

void Logger::WriteError(const std::string& text) { engine::Debug::LogError(text); }

void Logger::QueueLog(std::string text, bool isError) {
    LoggerHelper::LogToMainThread(isError ? LoggerHelper::LOG_TYPE::LOG_ERR : LoggerHelper::LOG_TYPE::LOG,
                                  std::move(text));
}

namespace {

// "module(symbol+0x1f) [0x...]" -> the demangled symbol, or the raw frame text.
std::string DescribeFrame(const char* frame) {
    std::string text = frame;
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    // "lib(_Z3foov+0x1f)" goes on with "_Z3foov" and ends as "foo()"; "app(+0x1f)" has no symbol
    // between the marks and is returned whole.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : mangled;
}

}  // namespace

std::string Logger::StackTrace(int skip) {
    std::array<void*, 64> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    // The strings live in the one block that holds the pointer array, so only the array is freed.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    std::string out;
    // Frame 0 is this function itself; the trace starts at its caller.
    for (int i = 1 + std::max(skip, 0); i < count; ++i) {
        out += fmt::format("{0} {1}\r\n", "", symbols ? DescribeFrame(symbols.get()[i]) : std::string());
    }
    return out;
}

void Logger::LogStackTrace(std::string_view text) {
    std::string out(text);
    out += "\r\n";
    // Skips one more frame, so the trace starts at the caller of LogStackTrace.
    out += StackTrace(1);
    WriteError(out);
}

// Acts on every fifth call while the gate is open. With no errors pending the counter runs on, and
// wraps to 0 at 1005, the first multiple of five above 1000.
void Logger::CheckReportError() {
    ++counter;
    if (counter % 5 == 0 && m_canTakeError) {
        TakeBatch();
        if (counter > 1000) counter = 0;
    }
}

void Logger::TakeBatch() {
    // An empty list leaves the gate open, so CheckReport sees no change and posts nothing.
    if (m_errorList.empty()) return;
    m_canTakeError = false;
    counter = 0;
    sb.clear();
    for (const auto& text : m_errorList) {
        sb += text;
        sb += " | \n";
    }
    m_errorList.clear();
}

void Logger::AddError(std::string_view text) {
    if (!text.empty()) m_errorList.emplace_back(text);
}

void Logger::OnUploadStringCompleted() { m_canTakeError = true; }

void Logger::SendToHttpSvr(const Fields& fields, std::function<void()> finished) {
    HttpInfo::FormData form;
    form.reserve(fields.size());
    for (const auto& [key, value] : fields) {
        Log(key);
        Log(value);
        form.emplace_back(key, value);
    }
    SimpleHttp::Callback callback;
    // The wrapper ignores the request, which is null after a time-out, so finished runs on that
    // path too. Without finished the callback stays empty and SimpleHttp skips it.
    if (finished)
        callback = [finished = std::move(finished)](const std::shared_ptr<engine::WebRequest>&) { finished(); };
    SimpleHttp::HttpPost(engine::Application::config().log.Url(), std::move(form), {}, std::move(callback),
                         REPORT_TIME_OUT);
}

std::string Logger::useMemory() {
    // Integer division rounds down: anything below one mebibyte reads "0 mb".
    const struct mallinfo2 info = mallinfo2();
    return std::to_string(info.uordblks / (1024 * 1024)) + " mb";
}
