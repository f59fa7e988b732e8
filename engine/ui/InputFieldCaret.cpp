/*
 * Turns the rectangles the input field reports for its caret or selection into mesh quads, one per
 * rectangle and all in the same colour; with no field, or no rectangles to show, it adds no
 * geometry.
 */
#include "engine/ui/InputFieldCaret.h"

#include <vector>

#include "engine/ui/FieldIO.h"
#include "engine/ui/InputField.h"

namespace engine {

void InputFieldCaret::OnPopulateMesh(VertexHelper& vh) {
    InputField* field = field_.Get();
    if (!field) return;
    std::vector<Rect> rects;
    Color color;
    field->CaretRects(rects, color);
    const Color32 c = uifields::ToColor32(color);
    for (const Rect& r : rects) {
        vh.AddUIVertexQuad({UIVertex{{r.x, r.y, 0}, c, {0, 0}}, UIVertex{{r.x, r.y + r.height, 0}, c, {0, 1}},
                            UIVertex{{r.x + r.width, r.y + r.height, 0}, c, {1, 1}},
                            UIVertex{{r.x + r.width, r.y, 0}, c, {1, 0}}});
    }
}

}  // namespace engine
