#include "engine/runtime/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "engine/assets/Hash128.h"
#include "engine/core/Value.h"
#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trimmed(line);
}

// The value after "key" and a separator in the first line that starts with the key.
std::string FileEntry(const char* path, std::string_view key, char separator) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key)) continue;
        const auto at = line.find(separator);
        if (at == std::string::npos) continue;
        std::string value = Trimmed(line.substr(at + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// app.json's "device" section; an empty map when there is none or it is not an object.
Value DeviceSection() {
    Value section = Value::MakeMap();
    const auto text = Application::config().SectionText("device");
    if (!text) return section;
    Value parsed;
    if (!Value::ParseJson(*text, parsed) || !parsed.IsMap()) {
        Debug::LogError("app.json: \"device\" is not an object; the host's own facts are used");
        return section;
    }
    return parsed;
}

std::string Text(std::string_view member, std::string fallback) {
    const Value section = DeviceSection();
    const Value* v = section.Find(member);
    return v && v->IsString() ? v->AsString() : std::move(fallback);
}

int Number(std::string_view member, int fallback) {
    const Value section = DeviceSection();
    const Value* v = section.Find(member);
    return v && v->IsNumber() ? static_cast<int>(v->AsInt()) : fallback;
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

}  // namespace

std::string SystemInfo::deviceModel() {
    std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return Text("deviceModel", model.empty() ? "PC" : model);
}

std::string SystemInfo::deviceName() { return Text("deviceName", HostName()); }

std::string SystemInfo::operatingSystem() {
    utsname u{};
    std::string os = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    const std::string distribution = FileEntry("/etc/os-release", "PRETTY_NAME", '=');
    if (!distribution.empty()) os += " " + distribution;
    return Text("operatingSystem", os);
}

std::string SystemInfo::processorType() {
    std::string type = FileEntry("/proc/cpuinfo", "model name", ':');
    if (type.empty()) {
        utsname u{};
        type = uname(&u) == 0 ? u.machine : "unknown";
    }
    return Text("processorType", type);
}

int SystemInfo::processorCount() {
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    return Number("processorCount", count > 0 ? count : 1);
}

int SystemInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const long long megabytes =
        pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize / (1024 * 1024) : 0;
    return Number("systemMemorySize", static_cast<int>(megabytes));
}

std::string SystemInfo::graphicsDeviceName() { return Text("graphicsDeviceName", "gameshell software painter"); }

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string machine = FirstLine("/etc/machine-id");
    if (machine.empty()) machine = FirstLine("/var/lib/dbus/machine-id");
    if (machine.empty()) machine = HostName();
    const std::string seed = "gameshell-device:" + machine + ":" + Application::identifier();
    const Hash128 hash = Hash128::Compute({reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()});
    return Text("deviceUniqueIdentifier", hash.ToString());
}

}  // namespace engine
