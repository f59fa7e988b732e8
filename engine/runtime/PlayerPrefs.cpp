/*
 * Keeps typed key-value preferences in memory and mirrors them to a JSON file. Access goes through
 * State, which loads the file when the path differs from the one the values came from; changes
 * then go through Write, which stores the whole map again. Reading is forgiving: a damaged file
 * gives empty preferences and a damaged entry is skipped, each with a log line. The state has no
 * lock.
 */
#include "engine/runtime/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <variant>

#include "engine/platform/ServiceLog.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/AtomicFile.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Value = std::variant<int, float, std::string>;

// A preferences file larger than this is damage, not preferences.
constexpr std::uintmax_t MAX_FILE_SIZE = 16 * 1024 * 1024;
constexpr int FORMAT = 1;

struct PrefsState {
    std::map<std::string, Value, std::less<>> values;
    std::string loadedFrom;  // the file the values belong to; empty before the first read
};

PrefsState& RawState() {
    static PrefsState state;
    return state;
}

void LogError(const std::string& path, const std::string& what) {
    detail::ServiceLogError("PlayerPrefs: " + path + ": " + what);
}

// JSON has no NaN or infinities; they are stored as their names.
json FloatToJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

// Whole numbers are accepted too, so 3 reads as 3.0. Strings other than the three names make the
// entry invalid.
std::optional<float> FloatFromJson(const json& j) {
    if (j.is_number()) return j.get<float>();
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan") return NAN;
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    return std::nullopt;
}

// The single member name records the type, so that an int 1, stored as {"int": 1}, does not come
// back as a float.
json ValueToJson(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) return json{{"int", *i}};
    if (const float* f = std::get_if<float>(&value)) return json{{"float", FloatToJson(*f)}};
    return json{{"string", std::get<std::string>(value)}};
}

std::optional<Value> ValueFromJson(const json& entry) {
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    auto only = entry.begin();
    const std::string& type = only.key();
    const json& v = only.value();
    if (type == "int" && v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        // Read as 64 bits first, so that 3000000000, above the int maximum of 2147483647, is
        // rejected instead of being narrowed to a wrong value.
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return Value{static_cast<int>(n)};
    }
    if (type == "float") {
        if (auto f = FloatFromJson(v)) return Value{*f};
        return std::nullopt;
    }
    if (type == "string" && v.is_string()) return Value{v.get<std::string>()};
    return std::nullopt;
}

bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    // The size is checked before reading, so a huge file is never pulled into memory. An empty
    // file passes with empty text, which Load then rejects as not being JSON.
    auto size = fs::file_size(path, ec);
    if (ec) return error = ec.message(), false;
    if (size > MAX_FILE_SIZE) return error = "file too large", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot open", false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Keeps a damaged file for inspection; the next write replaces the original.
void SetAside(const std::string& path) {
    std::error_code ec;
    std::string aside = path + std::string(PlayerPrefs::BAD_FILE_SUFFIX);
    // A copy, so the original stays in place until the next write. An earlier copy is overwritten,
    // which leaves only the latest damaged file.
    fs::copy_file(path, aside, fs::copy_options::overwrite_existing, ec);
    if (ec) return LogError(path, "cannot keep a copy as " + aside + ": " + ec.message());
    detail::ServiceLogWarning("PlayerPrefs: the damaged file was copied to " + aside);
}

void Load(PrefsState& state, const std::string& path) {
    state.values.clear();
    // Set before anything can fail. Otherwise State would see a different path on every access and
    // read and report a bad file again and again.
    state.loadedFrom = path;
    std::error_code ec;
    // A missing file is the normal first run and is not logged.
    if (!fs::exists(path, ec)) return;
    std::string text, error;
    if (!ReadText(path, text, error)) {
        LogError(path, "cannot be read (" + error + "); starting with empty preferences");
        return SetAside(path);
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, tested first
    // below. The contains test must precede doc["prefs"], which would insert a missing key.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("prefs") || !doc["prefs"].is_object()) {
        LogError(path, "not a preferences file; starting with empty preferences");
        return SetAside(path);
    }
    for (const auto& [key, entry] : doc["prefs"].items()) {
        if (auto value = ValueFromJson(entry)) {
            state.values.emplace(key, std::move(*value));
        } else {
            LogError(path, "bad entry \"" + key + "\" skipped");
        }
    }
}

PrefsState& State() {
    PrefsState& state = RawState();
    std::string path = PlayerPrefs::FilePath();
    // loadedFrom starts empty and FilePath never is, so the first access always loads.
    if (state.loadedFrom != path) Load(state, path);
    return state;
}

void Write(PrefsState& state) {
    // An explicit object, since a default json value is null: with no preferences the file would
    // hold "prefs": null, which Load refuses.
    json prefs = json::object();
    for (const auto& [key, value] : state.values) prefs[key] = ValueToJson(value);
    json doc{{"format", FORMAT}, {"prefs", std::move(prefs)}};
    // Keys and strings are whatever the game passed; bytes that are not UTF-8 become U+FFFD
    // rather than failing the whole write.
    std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
    std::string error;
    // Written to the path the values were loaded from. On failure the values stay in memory, so
    // Save can try again.
    if (!AtomicFile::Write(state.loadedFrom, text, error, AtomicFile::Folders::Create))
        LogError(state.loadedFrom, "write failed: " + error);
}

// T follows from the default value and must match the stored type, with no conversion: after
// SetFloat("x", 2), GetInt("x", 7) gives 7.
template <class T>
T Get(const std::string& key, const T& defaultValue) {
    const auto& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return defaultValue;
}

// Replaces the old value along with its type. Each call rewrites and flushes the whole file, even
// for an unchanged value, so it is too costly for every frame.
void Set(const std::string& key, Value value) {
    PrefsState& state = State();
    state.values.insert_or_assign(key, std::move(value));
    Write(state);
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

// True whatever type the key holds, so a typed getter may still give its default.
bool PlayerPrefs::HasKey(const std::string& key) { return State().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& state = State();
    // Deleting an unknown key leaves the file alone.
    if (state.values.erase(key) != 0) Write(state);
}

void PlayerPrefs::DeleteAll() {
    // Fetched through State even though the values are dropped, because that sets the path Write
    // needs.
    PrefsState& state = State();
    state.values.clear();
    Write(state);
}

void PlayerPrefs::Save() { Write(State()); }

// Uses RawState because State might load the file first and have it read twice. Load is called
// directly since State skips an unchanged path.
void PlayerPrefs::Reload() { Load(RawState(), FilePath()); }

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/" + std::string(FILE_NAME); }

}  // namespace engine
