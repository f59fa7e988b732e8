// The interface layout as Lua sees it: layout elements, horizontal, vertical and grid layout
// groups, content-size and aspect-ratio fitters with their modes, the layout rebuilder and the
// layout utility, and the text effects.
#include <array>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Shadow.h"
#include "lua/ShellRegistration.h"

namespace {

using namespace engine;

void RegisterLayoutEnums(binding::LuaEnv& env) {
    binding::Enum<GridLayoutGroup::Corner>(env, "Engine.UI.GridLayoutGroup.Corner",
                                           {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
    binding::Enum<GridLayoutGroup::Axis>(env, "Engine.UI.GridLayoutGroup.Axis", {{"Horizontal", 0}, {"Vertical", 1}});
    binding::Enum<GridLayoutGroup::Constraint>(env, "Engine.UI.GridLayoutGroup.Constraint",
                                               {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
    binding::Enum<ContentSizeFitter::FitMode>(env, "Engine.UI.ContentSizeFitter.FitMode",
                                              {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
    binding::Enum<AspectRatioFitter::AspectMode>(env, "Engine.UI.AspectRatioFitter.AspectMode",
                                                 {{"None", 0},
                                                  {"WidthControlsHeight", 1},
                                                  {"HeightControlsWidth", 2},
                                                  {"FitInParent", 3},
                                                  {"EnvelopeParent", 4}});
}

void RegisterGroups(binding::LuaEnv& env) {
    binding::Class<LayoutElement>(env, "Engine.UI.LayoutElement")
        .Base<Component>()
        .Property("ignoreLayout", &LayoutElement::ignoreLayout, [](LayoutElement& e, bool v) { e.SetIgnoreLayout(v); })
        .Property("minWidth", &LayoutElement::minWidth, [](LayoutElement& e, float v) { e.SetMinWidth(v); })
        .Property("minHeight", &LayoutElement::minHeight, [](LayoutElement& e, float v) { e.SetMinHeight(v); })
        .Property("preferredWidth", &LayoutElement::preferredWidth,
                  [](LayoutElement& e, float v) { e.SetPreferredWidth(v); })
        .Property("preferredHeight", &LayoutElement::preferredHeight,
                  [](LayoutElement& e, float v) { e.SetPreferredHeight(v); })
        .Property("flexibleWidth", &LayoutElement::flexibleWidth, [](LayoutElement& e, float v) { e.SetFlexibleWidth(v); })
        .Property("flexibleHeight", &LayoutElement::flexibleHeight,
                  [](LayoutElement& e, float v) { e.SetFlexibleHeight(v); })
        .Property("layoutPriority", &LayoutElement::layoutPriority, [](LayoutElement& e, int v) { e.SetLayoutPriority(v); });
    binding::Class<LayoutGroup>(env, "Engine.UI.LayoutGroup")
        .Base<Component>()
        .Property("padding", &LayoutGroup::padding, [](LayoutGroup& g, const RectOffset& p) { g.SetPadding(p); })
        .Property("childAlignment", &LayoutGroup::childAlignment, [](LayoutGroup& g, TextAnchor a) { g.SetChildAlignment(a); })
        .Property("minWidth", &LayoutGroup::minWidth)
        .Property("preferredWidth", &LayoutGroup::preferredWidth)
        .Property("flexibleWidth", &LayoutGroup::flexibleWidth)
        .Property("minHeight", &LayoutGroup::minHeight)
        .Property("preferredHeight", &LayoutGroup::preferredHeight)
        .Property("flexibleHeight", &LayoutGroup::flexibleHeight)
        .Method("CalculateLayoutInputHorizontal", &LayoutGroup::CalculateLayoutInputHorizontal)
        .Method("CalculateLayoutInputVertical", &LayoutGroup::CalculateLayoutInputVertical)
        .Method("SetLayoutHorizontal", &LayoutGroup::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &LayoutGroup::SetLayoutVertical);
    using HV = HorizontalOrVerticalLayoutGroup;
    binding::Class<HV>(env, "Engine.UI.HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Property("spacing", &HV::spacing, [](HV& g, float v) { g.SetSpacing(v); })
        .Property("childForceExpandWidth", &HV::childForceExpandWidth, [](HV& g, bool v) { g.SetChildForceExpandWidth(v); })
        .Property("childForceExpandHeight", &HV::childForceExpandHeight,
                  [](HV& g, bool v) { g.SetChildForceExpandHeight(v); })
        .Property("childControlWidth", &HV::childControlWidth, [](HV& g, bool v) { g.SetChildControlWidth(v); })
        .Property("childControlHeight", &HV::childControlHeight, [](HV& g, bool v) { g.SetChildControlHeight(v); })
        .Property("childScaleWidth", &HV::childScaleWidth, [](HV& g, bool v) { g.SetChildScaleWidth(v); })
        .Property("childScaleHeight", &HV::childScaleHeight, [](HV& g, bool v) { g.SetChildScaleHeight(v); })
        .Property("reverseArrangement", &HV::reverseArrangement, [](HV& g, bool v) { g.SetReverseArrangement(v); });
    binding::Class<HorizontalLayoutGroup>(env, "Engine.UI.HorizontalLayoutGroup").Base<HV>();
    binding::Class<VerticalLayoutGroup>(env, "Engine.UI.VerticalLayoutGroup").Base<HV>();
    binding::Class<GridLayoutGroup>(env, "Engine.UI.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Property("cellSize", &GridLayoutGroup::cellSize, [](GridLayoutGroup& g, Vector2 v) { g.SetCellSize(v); })
        .Property("spacing", &GridLayoutGroup::spacing, [](GridLayoutGroup& g, Vector2 v) { g.SetSpacing(v); })
        .Property("startCorner", &GridLayoutGroup::startCorner,
                  [](GridLayoutGroup& g, GridLayoutGroup::Corner c) { g.SetStartCorner(c); })
        .Property("startAxis", &GridLayoutGroup::startAxis,
                  [](GridLayoutGroup& g, GridLayoutGroup::Axis a) { g.SetStartAxis(a); })
        .Property("constraint", &GridLayoutGroup::constraint,
                  [](GridLayoutGroup& g, GridLayoutGroup::Constraint c) { g.SetConstraint(c); })
        .Property("constraintCount", &GridLayoutGroup::constraintCount,
                  [](GridLayoutGroup& g, int n) { g.SetConstraintCount(n); });
}

void RegisterFitters(binding::LuaEnv& env) {
    binding::Class<ContentSizeFitter>(env, "Engine.UI.ContentSizeFitter")
        .Base<Component>()
        .Property("horizontalFit", &ContentSizeFitter::horizontalFit,
                  [](ContentSizeFitter& f, ContentSizeFitter::FitMode m) { f.SetHorizontalFit(m); })
        .Property("verticalFit", &ContentSizeFitter::verticalFit,
                  [](ContentSizeFitter& f, ContentSizeFitter::FitMode m) { f.SetVerticalFit(m); })
        .Method("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical);
    binding::Class<AspectRatioFitter>(env, "Engine.UI.AspectRatioFitter")
        .Base<Component>()
        .Property("aspectMode", &AspectRatioFitter::aspectMode,
                  [](AspectRatioFitter& f, AspectRatioFitter::AspectMode m) { f.SetAspectMode(m); })
        .Property("aspectRatio", &AspectRatioFitter::aspectRatio, [](AspectRatioFitter& f, float r) { f.SetAspectRatio(r); })
        .Method("SetLayoutHorizontal", &AspectRatioFitter::SetLayoutHorizontal)
        .Method("SetLayoutVertical", &AspectRatioFitter::SetLayoutVertical);
    binding::Class<LayoutRebuilder>(env, "Engine.UI.LayoutRebuilder")
        .StaticMethod("MarkLayoutForRebuild", [](RectTransform* rt) {
            if (rt) LayoutRebuilder::MarkLayoutForRebuild(*rt);
        })
        .StaticMethod("ForceRebuildLayoutImmediate", [](RectTransform* rt) {
            if (rt) LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
        });
    auto measure = [](float (*f)(const RectTransform&, int)) {
        return [f](RectTransform* rt, int axis) { return rt && (axis == 0 || axis == 1) ? f(*rt, axis) : 0.0f; };
    };
    binding::Class<LayoutUtility>(env, "Engine.UI.LayoutUtility")
        .StaticMethod("GetMinSize", measure(&LayoutUtility::GetMinSize))
        .StaticMethod("GetPreferredSize", measure(&LayoutUtility::GetPreferredSize))
        .StaticMethod("GetFlexibleSize", measure(&LayoutUtility::GetFlexibleSize))
        .StaticMethod("GetMinWidth", [](RectTransform* rt) { return rt ? LayoutUtility::GetMinWidth(*rt) : 0.0f; })
        .StaticMethod("GetPreferredWidth", [](RectTransform* rt) { return rt ? LayoutUtility::GetPreferredWidth(*rt) : 0.0f; })
        .StaticMethod("GetFlexibleWidth", [](RectTransform* rt) { return rt ? LayoutUtility::GetFlexibleWidth(*rt) : 0.0f; })
        .StaticMethod("GetMinHeight", [](RectTransform* rt) { return rt ? LayoutUtility::GetMinHeight(*rt) : 0.0f; })
        .StaticMethod("GetPreferredHeight",
                      [](RectTransform* rt) { return rt ? LayoutUtility::GetPreferredHeight(*rt) : 0.0f; })
        .StaticMethod("GetFlexibleHeight",
                      [](RectTransform* rt) { return rt ? LayoutUtility::GetFlexibleHeight(*rt) : 0.0f; });
}

void RegisterEffects(binding::LuaEnv& env) {
    binding::Class<Shadow>(env, "Engine.UI.Shadow")
        .Base<Component>()
        .Property("effectDistance", &Shadow::effectDistance, [](Shadow& s, Vector2 d) { s.SetEffectDistance(d); })
        .Property("effectColor", &Shadow::effectColor, [](Shadow& s, Color c) { s.SetEffectColor(c); })
        .Property("useGraphicAlpha", &Shadow::useGraphicAlpha, [](Shadow& s, bool v) { s.SetUseGraphicAlpha(v); })
        .Method("SetEffectColor", [](Shadow& s, float r, float g, float b, float a) { s.SetEffectColor(Color(r, g, b, a)); })
        .Method("GetEffectColor", [](Shadow& s) { return s.effectColor(); });
    binding::Class<Outline>(env, "Engine.UI.Outline").Base<Shadow>();
}

}  // namespace

void RegisterUiLayoutClasses(binding::LuaEnv& env) {
    RegisterLayoutEnums(env);
    RegisterGroups(env);
    RegisterFitters(env);
    RegisterEffects(env);
}
