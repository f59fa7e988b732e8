#pragma once
// engine::ScrollRect: moves its content (a child rectangle, usually of the viewport) behind the
// viewport by dragging and by the wheel. Positions are those of the content's bounds seen in the
// viewport's rectangle; content smaller than the viewport counts as the viewport's size (padded
// around its pivot). Movement types: Unrestricted (no limit), Elastic (beyond the edges the
// content follows the pointer less and less and springs back over `elasticity` seconds), Clamped
// (never beyond the edges). Released with speed and `inertia`, the content glides on, its speed
// multiplied by decelerationRate every second. normalizedPosition is (0, 0) at the lower left
// of the content and (1, 1) at its upper right; onValueChanged gets it when the content moved.
// Scroll bars (optional) show and set the normalized position; AutoHide deactivates a bar
// while the content fits (AutoHideAndExpandViewport hides it the same way).
// Runs in LateUpdate in unscaled time. Template fields: "content", "viewport",
// "horizontalScrollbar", "verticalScrollbar" (paths), "horizontal", "vertical",
// "movementType" ("Unrestricted", "Elastic", "Clamped"), "elasticity", "inertia",
// "decelerationRate", "scrollSensitivity", "horizontalScrollbarVisibility",
// "verticalScrollbarVisibility" ("Permanent", "AutoHide", "AutoHideAndExpandViewport").
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;
class Scrollbar;
using ScrollRectEvent = UIEvent<Vector2>;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENGINE_TYPE(ScrollRect, Component)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

    // Content beyond this many units from the view is clamped (logged): positions stay finite.
    static constexpr float MAX_EXTENT = 1e8f;

    RectTransform* content() const;
    void SetContent(RectTransform* rt);
    // The viewport, or this object's rectangle when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* rt);
    Scrollbar* horizontalScrollbar() const;
    void SetHorizontalScrollbar(Scrollbar* s);
    Scrollbar* verticalScrollbar() const;
    void SetVerticalScrollbar(Scrollbar* s);

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionOnAxis(v, 1); }
    ScrollRectEvent& onValueChanged() { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    struct Box {
        Vector2 min{}, max{};
        Vector2 size() const { return max - min; }
        bool operator==(const Box&) const = default;
    };

    void UpdateBounds();
    Box ContentBoundsInView() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPositionOnAxis(float value, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarVisibility();
    void HookScrollbars();
    void UnhookScrollbars();
    static float RubberDelta(float overStretching, float viewSize);

    mutable Ref<RectTransform> content_, viewport_;
    mutable Ref<Scrollbar> horizontalBar_, verticalBar_;
    std::string contentPath_, viewportPath_, horizontalBarPath_, verticalBarPath_;
    ScrollRectEvent onValueChanged_;

    Box viewBounds_{}, contentBounds_{}, prevViewBounds_{}, prevContentBounds_{};
    Vector2 velocity_{};
    Vector2 prevPosition_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStartPosition_{};
    bool dragging_ = false;
    bool scrolling_ = false;
    bool hasPrev_ = false;
    bool warnedExtent_ = false;
    UIEvent<float>::ListenerId horizontalListener_ = 0, verticalListener_ = 0;
};

}  // namespace engine
