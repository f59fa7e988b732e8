/*
 * Keeps the event log that tests compare against, and gives Recorder its event tags and its saved
 * fields.
 */
#include "tests/engine_core/EngineFixture.h"

namespace enginetest {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> EventsOf(const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so "a." does not pick up
    // "ba.Update".
    for (auto& e : Events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

std::string Recorder::tag() const {
    if (!label.empty()) return label;
    auto* go = gameObject();
    return go ? go->GetName() : "?";
}

void Recorder::Note(const std::string& what) const { Events().push_back(tag() + "." + what); }

void Recorder::Serialize(engine::Value& fields) const {
    fields.Set("label", label);
    fields.Set("counter", counter);
}

void Recorder::Deserialize(const engine::Value& fields) {
    // The current values serve as fallbacks for fields that are absent.
    label = fields.GetString("label", label);
    counter = static_cast<int>(fields.GetInt("counter", counter));
}

}  // namespace enginetest
