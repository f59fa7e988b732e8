#pragma once
// PlayerPrefs: the game's stored key-value preferences (integers, floats, strings), kept in
// "prefs.json" in the persistent folder and read back by the next run.
//
// Every change is written at once, whole: a temporary file in the same folder is written,
// flushed to disk and renamed over the old one, so a crash leaves either the old or the new
// file, never half of one. A file that does not parse is logged, copied aside as
// "prefs.json.bad" and the run starts with empty preferences.
// The file is read on first use, and again when the persistent folder has changed. A key holds
// one type at a time; a getter of another type gives its default. Main thread only.
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static constexpr std::string_view FILE_NAME = "prefs.json";
    static constexpr std::string_view BAD_FILE_SUFFIX = ".bad";

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file (changes are already written; this repeats a write that failed).
    static void Save();

    // Forgets the values in memory and reads the file again, as the next run would.
    static void Reload();
    // The file of the current persistent folder.
    static std::string FilePath();
};

}  // namespace engine
