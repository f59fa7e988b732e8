#pragma once
// LocalText: a text whose content comes from the Lua localisation table. Reading `text` looks
// m_LocalKey up through the Lua host's text lookup (bound when the game starts) and keeps the
// answer as the stored text; without a key, a Lua environment or the lookup, or when the lookup
// answers nil, it shows the stored text. Writing works as for any text. Field "m_LocalKey"
// beside the text's own.
#include <string>

#include "engine/ui/Text.h"

class LocalText : public engine::Text {
    ENGINE_TYPE(LocalText, engine::Text)
public:
    std::string m_LocalKey;

    std::string text() const override;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;
};
