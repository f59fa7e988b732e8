/*
 * Registers a sink with the debug log on construction and removes it on destruction, storing lines
 * in arrival order so that a test can search or count the errors among them.
 */
#pragma once
// Collects the engine log lines written while it lives.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/Debug.h"

namespace engine_services_test {

class LogCapture {
public:
    LogCapture() {
        id_ = engine::Debug::AddSink([this](engine::LogType type, std::string_view message) {
            lines_.push_back({type, std::string(message)});
        });
    }
    ~LogCapture() { engine::Debug::RemoveSink(id_); }
    // The sink holds this object's address and the destructor removes it by id, so a copy would
    // receive no lines and would remove the same id a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether an error line contains text.
    bool HasError(std::string_view text) const {
        return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
            return line.type == engine::LogType::Error && line.message.find(text) != std::string::npos;
        });
    }
    std::size_t ErrorCount() const {
        return std::count_if(lines_.begin(), lines_.end(),
                             [](const Line& line) { return line.type == engine::LogType::Error; });
    }

private:
    struct Line {
        engine::LogType type;
        std::string message;
    };
    int id_;
    std::vector<Line> lines_;
};

}  // namespace engine_services_test
