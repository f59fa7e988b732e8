/*
 * Moves a content rectangle behind a view and keeps scroll bars in step with it. Pointer and wheel
 * handlers change the content's anchored position at once, while LateUpdate adds what takes time:
 * the spring back, the glide, and the measuring of speed during a drag. The arithmetic rests on
 * viewBounds_ and contentBounds_, which UpdateBounds must refresh before CalculateOffset is asked.
 * LateUpdate then compares bounds and position with the last recorded ones, writes the bars and
 * raises the event. A bar's own change reaches the content through the listeners set in
 * HookScrollbars.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Time.h"
#include "engine/ui/FieldIO.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

// The names stand in the order of the enum's values 0, 1 and 2, and are the spelling used in saved
// fields, so neither can change freely.
constexpr std::array<const char*, 3> MOVEMENTS{"Unrestricted", "Elastic", "Clamped"};
constexpr std::array<const char*, 3> VISIBILITIES{"Permanent", "AutoHide", "AutoHideAndExpandViewport"};

float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

float Finite(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

}  // namespace

RectTransform* ScrollRect::content() const { return ObjectPath::Component(content_, gameObject(), contentPath_); }
RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = ObjectPath::Component(viewport_, gameObject(), viewportPath_)) return v;
    return dynamic_cast<RectTransform*>(transform());
}
Scrollbar* ScrollRect::horizontalScrollbar() const {
    return ObjectPath::Component(horizontalBar_, gameObject(), horizontalBarPath_);
}
Scrollbar* ScrollRect::verticalScrollbar() const {
    return ObjectPath::Component(verticalBar_, gameObject(), verticalBarPath_);
}

void ScrollRect::SetContent(RectTransform* rt) {
    content_ = Ref<RectTransform>(rt);
    contentPath_ = rt ? ObjectPath::Relative(gameObject(), rt->gameObject()) : std::string();
}
void ScrollRect::SetViewport(RectTransform* rt) {
    viewport_ = Ref<RectTransform>(rt);
    viewportPath_ = rt ? ObjectPath::Relative(gameObject(), rt->gameObject()) : std::string();
}
// Unhooking comes before the swap, since UnhookScrollbars finds the old bar through
// horizontalBar_. Both bars lose their listeners there, and HookScrollbars gives both back; while
// disabled, that is left to OnEnable.
void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
    UnhookScrollbars();
    horizontalBar_ = Ref<Scrollbar>(s);
    horizontalBarPath_ = s ? ObjectPath::Relative(gameObject(), s->gameObject()) : std::string();
    if (isActiveAndEnabled()) HookScrollbars();
}
void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
    UnhookScrollbars();
    verticalBar_ = Ref<Scrollbar>(s);
    verticalBarPath_ = s ? ObjectPath::Relative(gameObject(), s->gameObject()) : std::string();
    if (isActiveAndEnabled()) HookScrollbars();
}

// An id of 0 means not hooked, so a repeated call adds no second listener. The lambdas hold this,
// so they must be removed before the component goes; OnDisable unhooks them.
void ScrollRect::HookScrollbars() {
    if (Scrollbar* h = horizontalScrollbar(); h && !horizontalListener_)
        horizontalListener_ = h->onValueChanged().AddListener([this](float v) { SetHorizontalNormalizedPosition(v); });
    if (Scrollbar* v = verticalScrollbar(); v && !verticalListener_)
        verticalListener_ = v->onValueChanged().AddListener([this](float x) { SetVerticalNormalizedPosition(x); });
}

void ScrollRect::UnhookScrollbars() {
    if (Scrollbar* h = horizontalBar_.Get(); h && horizontalListener_)
        h->onValueChanged().RemoveListener(horizontalListener_);
    if (Scrollbar* v = verticalBar_.Get(); v && verticalListener_)
        v->onValueChanged().RemoveListener(verticalListener_);
    horizontalListener_ = verticalListener_ = 0;
}

// The content's rectangle in the viewport's local units: exact for a child of the viewport (its
// anchored position as of now), through the last layout's screen placement otherwise.
ScrollRect::Box ScrollRect::ContentBoundsInView() const {
    RectTransform* c = content();
    RectTransform* view = viewport();
    if (!c || !view) return {};
    Box b;
    if (c->parent() == view) {
        const Rect r = c->GetRect(UILayout::LocalRect(*view));
        // Scaling happens about the pivot, which stays put. A span of 0 to 100 with pivot 0.5 and
        // scale 2 has its pivot at 50, so min is 50 - 100 = -50 and max is -50 + 200 = 150.
        const Vector2 pivotPoint{r.x + c->pivot().x * r.width, r.y + c->pivot().y * r.height};
        const Vector3 s = c->localScale();
        b.min = {pivotPoint.x - c->pivot().x * r.width * s.x, pivotPoint.y - c->pivot().y * r.height * s.y};
        b.max = {b.min.x + r.width * s.x, b.min.y + r.height * s.y};
    } else {
        const Rect local = UILayout::LocalRect(*c);
        const ScreenMapping cm = UILayout::MapToScreen(*c), vm = UILayout::MapToScreen(*view);
        auto toView = [&](Vector2 p) {
            const Vector2 screen = cm.ToScreen(p);
            return Vector2{vm.scale.x != 0 ? (screen.x - vm.origin.x) / vm.scale.x : 0,
                           vm.scale.y != 0 ? (screen.y - vm.origin.y) / vm.scale.y : 0};
        };
        const Vector2 a = toView(local.min()), z = toView(local.max());
        b.min = {std::min(a.x, z.x), std::min(a.y, z.y)};
        b.max = {std::max(a.x, z.x), std::max(a.y, z.y)};
    }
    return b;
}

// Without a viewport the bounds of the last call stay. The order of the steps matters: limit the
// extent, pad small content, and only then look for uncovered edges.
void ScrollRect::UpdateBounds() {
    RectTransform* view = viewport();
    if (!view) return;
    const Rect v = UILayout::LocalRect(*view);
    viewBounds_ = {v.min(), v.max()};
    contentBounds_ = ContentBoundsInView();
    RectTransform* c = content();
    if (!c) return;
    // Bounds far out are clamped so that the arithmetic below stays finite.
    for (int axis = 0; axis < 2; ++axis) {
        float& lo = At(contentBounds_.min, axis);
        float& hi = At(contentBounds_.max, axis);
        // One bad edge is enough to enter here. An edge at 3e8 becomes 1e8, while NaN or infinity
        // becomes 0.
        if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > MAX_EXTENT || std::fabs(hi) > MAX_EXTENT) {
            if (!warnedExtent_)
                Debug::LogWarning("ScrollRect on \"" + gameObject()->GetName() + "\": content beyond " +
                                  std::to_string(static_cast<long long>(MAX_EXTENT)) + " units is clamped");
            warnedExtent_ = true;
            lo = std::clamp(Finite(lo), -MAX_EXTENT, MAX_EXTENT);
            hi = std::clamp(Finite(hi), -MAX_EXTENT, MAX_EXTENT);
        }
    }
    // Content smaller than the view counts as the view's size, padded around its pivot.
    auto adjust = [&](Box& content) {
        for (int axis = 0; axis < 2; ++axis) {
            // The pivot decides where the padding goes. With a view of 0 to 100, content at 60 to
            // 100 and pivot 1, excess is 60 and centre is 80 - 30 = 50, giving 0 to 100: the upper
            // edge stays.
            const float excess = At(viewBounds_.size(), axis) - At(content.size(), axis);
            if (excess <= 0) continue;
            const float centre =
                (At(content.min, axis) + At(content.max, axis)) / 2 - excess * (At(c->pivot(), axis) - 0.5f);
            At(content.min, axis) = centre - At(viewBounds_.size(), axis) / 2;
            At(content.max, axis) = centre + At(viewBounds_.size(), axis) / 2;
        }
    };
    adjust(contentBounds_);
    if (movementType != MovementType::Clamped) return;
    // Content that shrank may leave the view uncovered: bring its edges back to the view's.
    Vector2 delta{};
    for (int axis = 0; axis < 2; ++axis) {
        // After the padding the content is about as large as the view or larger, so one shift is
        // enough. With a view of 0 to 100 and bounds of -150 to 50 the candidates are 150 and 50;
        // the smaller makes the upper edges meet.
        const float vMin = At(viewBounds_.min, axis), vMax = At(viewBounds_.max, axis);
        const float cMin = At(contentBounds_.min, axis), cMax = At(contentBounds_.max, axis);
        if (vMax > cMax) At(delta, axis) = std::min(vMin - cMin, vMax - cMax);
        else if (vMin < cMin) At(delta, axis) = std::max(vMin - cMin, vMax - cMax);
    }
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta.x * delta.x + delta.y * delta.y > std::numeric_limits<float>::epsilon()) {
        contentBounds_.min += delta;
        contentBounds_.max += delta;
    }
}

// Returns the correction needed if the content moved by delta from the cached bounds. With a view
// of 0 to 100 and content of 0 to 300, a delta of 20 gives -20, and a delta of -250 leaves the
// upper edge at 50 and gives 50. Disabled axes get 0, and gaps up to 0.001 are ignored as
// rounding.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = contentBounds_.min, max = contentBounds_.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = viewBounds_.max.x - max.x;
        const float minOffset = viewBounds_.min.x - min.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        const float maxOffset = viewBounds_.max.y - max.y;
        const float minOffset = viewBounds_.min.y - min.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

// Turns the distance past the edge into a smaller one that levels off towards viewSize, with the
// sign kept. For 100 units past the edge of a 100-unit view, 1 - 1 / 1.55 is about 0.355, so the
// result is 35.5.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Used by drag, wheel and LateUpdate. A switched-off axis or a value that is not finite keeps its
// present position. After a real move the bounds are refreshed, so that later calculations see it.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    position = {std::clamp(Finite(position.x, now.x), -MAX_EXTENT, MAX_EXTENT),
                std::clamp(Finite(position.y, now.y), -MAX_EXTENT, MAX_EXTENT)};
    if (position == now) return;
    c->SetAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    pointerStartLocal_ = {};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewport(), e.position, pointerStartLocal_);
    // OnDrag works from these two starting points and not from the previous event, so clamping and
    // rounding along the way do not add up.
    contentStartPosition_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewport(), e.position, local)) return;
    UpdateBounds();
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // How far past the edges the content would be: clamped away, or pulled back elastically.
    const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // The offset is measured from the present position, which contentBounds_ describes. Adding it
    // puts the content at the edge, and Elastic then gives part back: 100 units past a 100-unit
    // view is an offset of -100, and subtracting -35.5 leaves 35.5 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // The wheel's up is the content's down.
    delta.y *= -1;
    // With one axis enabled, the stronger wheel direction drives it: a delta of (3, -1) becomes
    // (0, 3) in a vertical-only view.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // LateUpdate reads this to triple the spring's smoothing time, then clears it.
    if (e.IsScrolling()) scrolling_ = true;
    Vector2 position = content()->anchoredPosition() + delta * scrollSensitivity;
    // Elastic is not corrected here: it may run past the edge, and LateUpdate pulls it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds();
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    const Vector2 offset = CalculateOffset({});
    // During a drag the pointer alone sets the position; springing back meanwhile would work
    // against it.
    if (dt > 0 && !dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                float speed = At(velocity_, axis);
                const float smoothTime = scrolling_ ? elasticity * 3 : elasticity;
                const float from = At(c->anchoredPosition(), axis);
                At(position, axis) = Mathf::SmoothDamp(from, from + At(offset, axis), speed, smoothTime, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(velocity_, axis) = speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at 0.135, a speed of
                // 1000 falls to about 367 after half a second, in one step or in many. Below 1
                // unit per second the glide ends.
                At(velocity_, axis) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity_, axis)) < 1) At(velocity_, axis) = 0;
                At(position, axis) += At(velocity_, axis) * dt;
            } else {
                At(velocity_, axis) = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // Must run before prevPosition_ is renewed below. Blending evens out jerks: 10 units in
        // 0.02 s is 500 per second, k is 0.2, and content that was at rest gets a velocity of 100.
        const Vector2 fresh = (c->anchoredPosition() - prevPosition_) * (1 / dt);
        const float k = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (fresh - velocity_) * k;
    }
    // The first pass fills the bars and the prev values without an event. Those values are stored
    // after Invoke, so a move that a listener makes through SetNormalizedPosition is already
    // recorded and is not taken for a new change.
    if (!hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        !(c->anchoredPosition() == prevPosition_)) {
        UpdateScrollbars(offset);
        if (hasPrev_) onValueChanged_.Invoke(normalizedPosition());
        prevPosition_ = c->anchoredPosition();
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        hasPrev_ = true;
    }
    UpdateScrollbarVisibility();
    scrolling_ = false;
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (Scrollbar* h = horizontalScrollbar()) {
        // The bar's size is the visible share, less any overshoot: a view of 100 on content of 400
        // gives 0.25, and 20 units past the edge give 80 / 400 = 0.2.
        const float size =
            contentBounds_.size().x > 0
                ? std::clamp((viewBounds_.size().x - std::fabs(offset.x)) / contentBounds_.size().x, 0.0f, 1.0f)
                : 1.0f;
        h->SetSize(size);
        // A notifying call would come back through the hooked listener, which can move the content
        // and zero its velocity.
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalScrollbar()) {
        const float size =
            contentBounds_.size().y > 0
                ? std::clamp((viewBounds_.size().y - std::fabs(offset.y)) / contentBounds_.size().y, 0.0f, 1.0f)
                : 1.0f;
        v->SetSize(size);
        v->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

// Content padded to the view's size must not count as overflowing, hence the margin of 0.01 for
// rounding.
void ScrollRect::UpdateScrollbarVisibility() {
    auto apply = [](Scrollbar* bar, ScrollbarVisibility visibility, bool needed) {
        if (!bar || visibility == ScrollbarVisibility::Permanent) return;
        if (bar->gameObject()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
    };
    apply(horizontalScrollbar(), horizontalScrollbarVisibility, contentBounds_.size().x > viewBounds_.size().x + 0.01f);
    apply(verticalScrollbar(), verticalScrollbarVisibility, contentBounds_.size().y > viewBounds_.size().y + 0.01f);
}

// With a view of 0 to 100 and content of -50 to 250, 200 units are hidden and the result is 50 /
// 200 = 0.25. With next to nothing hidden it returns 0 or 1 and avoids the division. Past an edge
// the value leaves the range 0 to 1.
float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    const float hidden = contentBounds_.size().x - viewBounds_.size().x;
    if (hidden <= 0.0001f) return viewBounds_.min.x > contentBounds_.min.x ? 1.0f : 0.0f;
    return (viewBounds_.min.x - contentBounds_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    const float hidden = contentBounds_.size().y - viewBounds_.size().y;
    if (hidden <= 0.0001f) return viewBounds_.min.y > contentBounds_.min.y ? 1.0f : 0.0f;
    return (viewBounds_.min.y - contentBounds_.min.y) / hidden;
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPositionOnAxis(v.x, 0);
    SetNormalizedPositionOnAxis(v.y, 1);
}

// Inverse of the getters: for 0.25 with 200 units hidden and the view starting at 0, the content's
// lower edge belongs at -50. The horizontal and vertical switches are not consulted. A move of up
// to 0.01 is ignored and leaves the velocity alone; a larger one stops the glide on this axis
// only.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* c = content();
    if (!c || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    const float wantedMin = At(viewBounds_.min, axis) - value * hidden;
    const float move = wantedMin - At(contentBounds_.min, axis);
    if (std::fabs(move) <= 0.01f) return;
    Vector2 position = c->anchoredPosition();
    At(position, axis) += move;
    c->SetAnchoredPosition(position);
    At(velocity_, axis) = 0;
    UpdateBounds();
}

void ScrollRect::OnEnable() { HookScrollbars(); }
// Ends a drag in progress too, so once enabled again OnDrag does nothing until a new OnBeginDrag.
void ScrollRect::OnDisable() {
    UnhookScrollbars();
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {};
}

void ScrollRect::Serialize(Value& fields) const {
    fields.Set("content", contentPath_);
    fields.Set("viewport", viewportPath_);
    fields.Set("horizontalScrollbar", horizontalBarPath_);
    fields.Set("verticalScrollbar", verticalBarPath_);
    fields.Set("horizontal", horizontal);
    fields.Set("vertical", vertical);
    fields.Set("movementType", uifields::WriteEnum(movementType, MOVEMENTS));
    fields.Set("elasticity", elasticity);
    fields.Set("inertia", inertia);
    fields.Set("decelerationRate", decelerationRate);
    fields.Set("scrollSensitivity", scrollSensitivity);
    fields.Set("horizontalScrollbarVisibility", uifields::WriteEnum(horizontalScrollbarVisibility, VISIBILITIES));
    fields.Set("verticalScrollbarVisibility", uifields::WriteEnum(verticalScrollbarVisibility, VISIBILITIES));
}

void ScrollRect::Deserialize(const Value& fields) {
    auto path = [&](const char* name, std::string& p, auto& ref) {
        // An absent field keeps both path and reference. A new path drops the reference, which
        // would otherwise still hold the former object.
        if (fields.Has(name)) p = fields.GetString(name), ref.Reset();
    };
    path("content", contentPath_, content_);
    path("viewport", viewportPath_, viewport_);
    path("horizontalScrollbar", horizontalBarPath_, horizontalBar_);
    path("verticalScrollbar", verticalBarPath_, verticalBar_);
    horizontal = fields.GetBool("horizontal", horizontal);
    vertical = fields.GetBool("vertical", vertical);
    movementType = uifields::ReadEnum(fields.Get("movementType"), MOVEMENTS, movementType);
    // A value that is not finite keeps the current one, and the rest is clamped: a
    // decelerationRate of 1.5 becomes 1, since above 1 a glide would speed up.
    auto number = [&](const char* name, float current, float lo, float hi) {
        return std::clamp(Finite(static_cast<float>(fields.GetFloat(name, current)), current), lo, hi);
    };
    elasticity = number("elasticity", elasticity, 0, 1000);
    inertia = fields.GetBool("inertia", inertia);
    decelerationRate = number("decelerationRate", decelerationRate, 0, 1);
    scrollSensitivity = number("scrollSensitivity", scrollSensitivity, -1e6f, 1e6f);
    horizontalScrollbarVisibility =
        uifields::ReadEnum(fields.Get("horizontalScrollbarVisibility"), VISIBILITIES, horizontalScrollbarVisibility);
    verticalScrollbarVisibility =
        uifields::ReadEnum(fields.Get("verticalScrollbarVisibility"), VISIBILITIES, verticalScrollbarVisibility);
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
