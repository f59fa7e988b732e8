#include "ui/LocalText.h"

#include <optional>

#include "binding/Values.h"
#include "engine/runtime/Debug.h"
#include "lua/XLuaManager.h"

namespace {

// The lookup's answer; none when Lua answered nil (or the call failed, logged).
std::optional<std::string> LookUp(const std::string& key) {
    if (!XLuaManager::HasInstance()) return std::nullopt;
    XLuaManager* host = XLuaManager::Instance();
    if (!host->GetLuaEnv() || !host->deleGetLang) return std::nullopt;
    try {
        return host->deleGetLang(key);
    } catch (const binding::ConversionError&) {
        return std::nullopt;  // nil: no text for this key in the table
    } catch (const std::exception& e) {
        engine::Debug::LogError("LocalText: looking up \"" + key + "\" failed: " + e.what());
        return std::nullopt;
    }
}

}  // namespace

std::string LocalText::text() const {
    if (m_LocalKey.empty()) return storedText();
    std::optional<std::string> answer = LookUp(m_LocalKey);
    if (!answer) return storedText();
    // Reading keeps the answer: the stored text follows the language the game shows.
    auto* self = const_cast<LocalText*>(this);
    self->SetText(*answer);
    self->SetLayoutDirty();
    return *answer;
}

void LocalText::Serialize(engine::Value& fields) const {
    Text::Serialize(fields);
    fields.Set("m_LocalKey", m_LocalKey);
}

void LocalText::Deserialize(const engine::Value& fields) {
    Text::Deserialize(fields);
    m_LocalKey = fields.GetString("m_LocalKey", m_LocalKey);
}
