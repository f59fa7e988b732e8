#pragma once
// engine::RectTransform: the placement of an interface element inside its parent's rectangle.
// Anchors (0..1 of the parent) fix the reference corners; offsetMin/offsetMax are the distances
// of the element's lower-left and upper-right corners from them; sizeDelta and anchoredPosition
// are the same two corners seen as size and pivot position. Layout of the rectangle itself (the
// canvas) belongs to the ui folder; GetRect computes it from a given parent rectangle.
#include "engine/core/Rect.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"

namespace engine {

class RectTransform : public Transform {
    ENGINE_TYPE(RectTransform, Transform)
public:
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v) { pivot_ = v; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // Anchors 0..1 and both offsets zero: the element covers its parent.
    void StretchToFill();

    // The element's rectangle in the coordinates of its parent's rectangle.
    Rect GetRect(const Rect& parentRect) const;

    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
