/*
 * Registers a sink with the engine's log for the object's lifetime and copies what it receives
 * into a list under a mutex. The queries work on the snapshot that Lines takes, so they search
 * without holding the lock while other threads go on logging.
 */
#include "tests/support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture() {
    sink_ = engine::Debug::AddSink([this](engine::LogType type, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({type, std::string(text)});
    });
}

// The sink captures this, so it is removed before the members it writes to are destroyed.
LogCapture::~LogCapture() { engine::Debug::RemoveSink(sink_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (const auto& l : Lines()) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const auto& l : Lines())
        if (l.type == engine::LogType::Error) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view part) const { return Count(part) > 0; }

std::size_t LogCapture::Count(std::string_view part) const {
    // Counts lines, not occurrences: a line that holds the part twice adds one.
    std::size_t n = 0;
    for (const auto& l : Lines())
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

bool LogCapture::HasError(std::string_view part) const {
    for (const std::string& e : Errors())
        if (e.find(part) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::ErrorCount() const { return Errors().size(); }

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace testsupport
