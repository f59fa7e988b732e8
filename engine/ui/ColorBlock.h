#pragma once
// engine::ColorBlock: the tint colours of a selectable's states, multiplied by colorMultiplier.
// Template form: { "normalColor": [..], "highlightedColor": [..], "pressedColor": [..],
// "selectedColor": [..], "disabledColor": [..], "colorMultiplier": 1, "fadeDuration": 0.1 }.
#include "engine/core/Color.h"
#include "engine/core/Value.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    Color selectedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    static ColorBlock defaultColorBlock() { return {}; }
    Value ToValue() const;
    static ColorBlock FromValue(const Value& v, const ColorBlock& fallback);
    bool operator==(const ColorBlock&) const = default;
};

}  // namespace engine
