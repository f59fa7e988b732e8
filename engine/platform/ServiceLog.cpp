#include "engine/platform/ServiceLog.h"

#include <cstdio>
#include <string>

namespace engine::detail {

namespace {
void Write(const char* prefix, std::string_view message) {
    std::string line(prefix);
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

void ServiceLog(std::string_view message) { Write("", message); }
void ServiceLogWarning(std::string_view message) { Write("warning: ", message); }
void ServiceLogError(std::string_view message) { Write("error: ", message); }

}  // namespace engine::detail
