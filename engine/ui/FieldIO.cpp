/*
 * Turns colour channels into bytes and back, and logs template fields that a component does not
 * recognise.
 */
#include "engine/ui/FieldIO.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/Debug.h"

namespace engine::uifields {

namespace {
// Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128.
std::uint8_t Channel(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}
}  // namespace

void ReportUnknownFields(const Component& component, const char* self, const Value& fields) {
    if (std::string_view(component.TypeName()) != self || !fields.IsMap()) return;
    Value known = Value::MakeMap();
    // Serialising the live component yields its field names, inherited ones included when
    // overrides call their base.
    component.Serialize(known);
    for (std::size_t i = 0; i < fields.Size(); ++i) {
        const std::string& key = fields.KeyAt(i);
        // These two keys are let through without asking the component.
        if (key == "type" || key == "enabled" || known.Has(key)) continue;
        Debug::LogError(std::string(self) + ": unknown field \"" + key + "\" ignored");
    }
}

Color32 ToColor32(const Color& c) { return Color32(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)); }

Color ToColor(const Color32& c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

}  // namespace engine::uifields
