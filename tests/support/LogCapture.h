#pragma once
// Collects the engine log's lines while alive (any thread), for assertions on log texts.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Debug.h"

namespace testsupport {

class LogCapture {
public:
    struct Line {
        engine::LogType type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Errors() const;
    // True when some line contains `part`.
    bool Contains(std::string_view part) const;
    std::size_t Count(std::string_view part) const;
    // Whether some error line contains `part`; the number of error lines.
    bool HasError(std::string_view part) const;
    std::size_t ErrorCount() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int sink_ = -1;
};

}  // namespace testsupport
