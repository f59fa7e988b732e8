#pragma once
// engine::LayoutElement: sizes an object reports to its layout group in place of (or beside) what
// its graphics report: min, preferred and flexible width and height (-1: not set), the priority
// against the object's other layout elements (1, above texts and images at 0), and ignoreLayout,
// which takes the object out of its parent group's arrangement altogether.
// Template fields: "ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight",
// "flexibleWidth", "flexibleHeight", "layoutPriority".
#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
    ENGINE_TYPE(LayoutElement, Component)
public:
    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool v);
    float minWidth() override { return minWidth_; }
    void SetMinWidth(float v);
    float minHeight() override { return minHeight_; }
    void SetMinHeight(float v);
    float preferredWidth() override { return preferredWidth_; }
    void SetPreferredWidth(float v);
    float preferredHeight() override { return preferredHeight_; }
    void SetPreferredHeight(float v);
    float flexibleWidth() override { return flexibleWidth_; }
    void SetFlexibleWidth(float v);
    float flexibleHeight() override { return flexibleHeight_; }
    void SetFlexibleHeight(float v);
    int layoutPriority() override { return layoutPriority_; }
    void SetLayoutPriority(int v);

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    void SetDirty();

    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
};

}  // namespace engine
