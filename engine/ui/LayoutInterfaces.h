#pragma once
// The roles a component can take in the interface layout (LayoutRebuilder runs them):
// an ILayoutElement reports its min, preferred and flexible sizes (computed bottom-up: widths
// first, then heights, so a height may depend on the width just decided); an ILayoutController
// sets the rectangles of its children (an ILayoutGroup) or its own (an ILayoutSelfController),
// top-down; an ILayoutIgnorer may take its object out of its parent group's layout.
namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // -1: no value (another element on the object, or the default, decides).
    virtual float minWidth() { return -1; }
    virtual float preferredWidth() { return -1; }
    virtual float flexibleWidth() { return -1; }
    virtual float minHeight() { return -1; }
    virtual float preferredHeight() { return -1; }
    virtual float flexibleHeight() { return -1; }
    // Among the elements of one object, the highest priority with a value wins.
    virtual int layoutPriority() { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Controls the rectangles of its children.
class ILayoutGroup : public ILayoutController {};
// Controls its own rectangle; runs before the object's other controllers.
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace engine
