/*
 * Converts between the stored form of a rectangle (pivot position and size) and its two corner
 * offsets. The offsets are not stored: they are computed on reading, and their setters rewrite
 * size and position together. All of it depends on the current pivot, so the pivot has to be set
 * before an offset is.
 */
#include "engine/core/RectTransform.h"

namespace engine {

// With the defaults, position 0, size 100 and pivot 0.5 give 0 - 100 * 0.5 = -50 here and +50 for
// offsetMax.
Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves one corner and leaves the other. From the defaults, setting x to -30 gives shift 20,
    // size 80 and position 10, so offsetMax stays 10 + 80 * 0.5 = 50.
    Vector2 shift = v - offsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += Vector2::Scale(shift, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 shift = v - offsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += Vector2::Scale(shift, pivot_);
}

void RectTransform::StretchToFill() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

Rect RectTransform::GetRect(const Rect& parentRect) const {
    Vector2 size = parentRect.size();
    // In a parent spanning 0 to 200, the defaults give 100 - 50 = 50 and 100 + 50 = 150, a width
    // of 100.
    Vector2 lo = parentRect.min() + Vector2::Scale(size, anchorMin_) + offsetMin();
    Vector2 hi = parentRect.min() + Vector2::Scale(size, anchorMax_) + offsetMax();
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void RectTransform::Serialize(Value& fields) const {
    Transform::Serialize(fields);
    fields.Set("anchorMin", Value(anchorMin_));
    fields.Set("anchorMax", Value(anchorMax_));
    fields.Set("pivot", Value(pivot_));
    fields.Set("anchoredPosition", Value(anchoredPosition_));
    fields.Set("sizeDelta", Value(sizeDelta_));
}

// Documents may give the corners either way: anchoredPosition/sizeDelta, or offsetMin/offsetMax
// (applied after, so they win when both appear).
void RectTransform::Deserialize(const Value& fields) {
    Transform::Deserialize(fields);
    // Fields that are absent keep their current values, passed as the fallback.
    anchorMin_ = fields.Get("anchorMin").AsVector2(anchorMin_);
    anchorMax_ = fields.Get("anchorMax").AsVector2(anchorMax_);
    pivot_ = fields.Get("pivot").AsVector2(pivot_);
    anchoredPosition_ = fields.Get("anchoredPosition").AsVector2(anchoredPosition_);
    sizeDelta_ = fields.Get("sizeDelta").AsVector2(sizeDelta_);
    if (fields.Has("offsetMin")) SetOffsetMin(fields.Get("offsetMin").AsVector2(offsetMin()));
    if (fields.Has("offsetMax")) SetOffsetMax(fields.Get("offsetMax").AsVector2(offsetMax()));
}

}  // namespace engine
