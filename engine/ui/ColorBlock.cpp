/*
 * Converts a colour block to and from a value map. Both directions use the same keys, so a new
 * field has to be added to each or it is lost on a round trip.
 */
#include "engine/ui/ColorBlock.h"

namespace engine {

Value ColorBlock::ToValue() const {
    Value v = Value::MakeMap();
    v.Set("normalColor", Value(normalColor));
    v.Set("highlightedColor", Value(highlightedColor));
    v.Set("pressedColor", Value(pressedColor));
    v.Set("selectedColor", Value(selectedColor));
    v.Set("disabledColor", Value(disabledColor));
    v.Set("colorMultiplier", colorMultiplier);
    v.Set("fadeDuration", fadeDuration);
    return v;
}

// Each field falls back on its own: a map holding only pressedColor takes the other values from f,
// not from the defaults of the new block.
ColorBlock ColorBlock::FromValue(const Value& v, const ColorBlock& f) {
    ColorBlock b;
    b.normalColor = v.Get("normalColor").AsColor(f.normalColor);
    b.highlightedColor = v.Get("highlightedColor").AsColor(f.highlightedColor);
    b.pressedColor = v.Get("pressedColor").AsColor(f.pressedColor);
    b.selectedColor = v.Get("selectedColor").AsColor(f.selectedColor);
    b.disabledColor = v.Get("disabledColor").AsColor(f.disabledColor);
    b.colorMultiplier = static_cast<float>(v.GetFloat("colorMultiplier", f.colorMultiplier));
    b.fadeDuration = static_cast<float>(v.GetFloat("fadeDuration", f.fadeDuration));
    return b;
}

}  // namespace engine
