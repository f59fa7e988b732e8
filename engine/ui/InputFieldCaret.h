#pragma once
// engine::InputFieldCaret: the graphic an input field makes to show its caret or selection over
// its text: it covers the text's rectangle and draws the rectangles the field gives it. Not for
// templates; the field creates and owns the object.
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

class InputField;

class InputFieldCaret : public Graphic {
    ENGINE_TYPE(InputFieldCaret, Graphic)
public:
    void SetField(InputField* field) { field_ = Ref<InputField>(field); }
    bool Raycast(Vector2) const override { return false; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Ref<InputField> field_;
};

}  // namespace engine
