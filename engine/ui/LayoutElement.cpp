/*
 * Holds the sizes a layout element reports and marks the object's rectangle for a layout rebuild
 * when they change through a setter, or when the component is enabled or disabled. The marking
 * goes through SetDirty, which does nothing for an object whose transform is not a RectTransform.
 * Saving and loading work on the members directly.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/RectTransform.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

void LayoutElement::SetDirty() {
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

// Generates one setter per field. Setting the value already held returns early, so repeated
// assignments mark no rebuild; a new value is stored before the mark is made.
#define LAYOUT_ELEMENT_SETTER(Name, member, Type) \
    void LayoutElement::Set##Name(Type v) {       \
        if (member == v) return;                  \
        member = v;                               \
        SetDirty();                               \
    }
LAYOUT_ELEMENT_SETTER(IgnoreLayout, ignoreLayout_, bool)
LAYOUT_ELEMENT_SETTER(MinWidth, minWidth_, float)
LAYOUT_ELEMENT_SETTER(MinHeight, minHeight_, float)
LAYOUT_ELEMENT_SETTER(PreferredWidth, preferredWidth_, float)
LAYOUT_ELEMENT_SETTER(PreferredHeight, preferredHeight_, float)
LAYOUT_ELEMENT_SETTER(FlexibleWidth, flexibleWidth_, float)
LAYOUT_ELEMENT_SETTER(FlexibleHeight, flexibleHeight_, float)
LAYOUT_ELEMENT_SETTER(LayoutPriority, layoutPriority_, int)
#undef LAYOUT_ELEMENT_SETTER

void LayoutElement::OnEnable() { SetDirty(); }
void LayoutElement::OnDisable() { SetDirty(); }

void LayoutElement::Serialize(Value& fields) const {
    fields.Set("ignoreLayout", ignoreLayout_);
    fields.Set("minWidth", minWidth_);
    fields.Set("minHeight", minHeight_);
    fields.Set("preferredWidth", preferredWidth_);
    fields.Set("preferredHeight", preferredHeight_);
    fields.Set("flexibleWidth", flexibleWidth_);
    fields.Set("flexibleHeight", flexibleHeight_);
    fields.Set("layoutPriority", layoutPriority_);
}

void LayoutElement::Deserialize(const Value& fields) {
    // The current value serves as the fallback for each read, so a template that gives only
    // "minWidth" leaves the other sizes as they were. Unlike the setters, loading does not call
    // SetDirty.
    auto f = [&](const char* name, float current) { return static_cast<float>(fields.GetFloat(name, current)); };
    ignoreLayout_ = fields.GetBool("ignoreLayout", ignoreLayout_);
    minWidth_ = f("minWidth", minWidth_);
    minHeight_ = f("minHeight", minHeight_);
    preferredWidth_ = f("preferredWidth", preferredWidth_);
    preferredHeight_ = f("preferredHeight", preferredHeight_);
    flexibleWidth_ = f("flexibleWidth", flexibleWidth_);
    flexibleHeight_ = f("flexibleHeight", flexibleHeight_);
    layoutPriority_ = static_cast<int>(fields.GetInt("layoutPriority", layoutPriority_));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
