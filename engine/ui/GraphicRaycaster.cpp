/*
 * Tests a screen point against the items the layout collects for the canvas on the same object.
 * Cheap flags and the clip rectangle are checked before the graphic's own Raycast, and the hits
 * are ordered by depth before they are handed over.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/ui/FieldIO.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace engine {

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(Vector2 point, std::vector<RaycastResult>& results) const {
    Canvas* own = canvas();
    // Without an active canvas the caller's results stay untouched.
    if (!own || !own->isActiveAndEnabled()) return;
    std::vector<CanvasItem> items;
    UILayout::CollectItems(*own, items);
    std::vector<RaycastResult> hits;
    for (const CanvasItem& item : items) {
        Graphic* g = item.graphic;
        if (!g->raycastTarget() || !item.blocksRaycasts) continue;
        if (item.clipped && !item.clip.Contains(point)) continue;
        // Skips graphics mirrored on either axis, and those that have no valid screen mapping.
        if (ignoreReversedGraphics) {
            const ScreenMapping m = g->screenMapping();
            if (!m.valid || m.scale.x < 0 || m.scale.y < 0) continue;
        }
        if (!g->Raycast(point)) continue;
        RaycastResult r;
        r.gameObject = Ref<GameObject>(g->gameObject());
        r.graphic = Ref<Graphic>(g);
        r.sortingOrder = own->sortingOrder();
        r.depth = item.depth;
        r.screenPosition = point;
        hits.push_back(r);
    }
    // Greater depth comes first; the stable sort keeps the collected order for equal depths.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    // Sorting happened in a separate list, so hits already in results from other canvases keep
    // their places. Ordering between canvases is left to the caller, who has sortingOrder for it.
    results.insert(results.end(), hits.begin(), hits.end());
}

void GraphicRaycaster::Serialize(Value& fields) const {
    fields.Set("ignoreReversedGraphics", ignoreReversedGraphics);
    fields.Set("blockingObjects", blockingObjects);
}

void GraphicRaycaster::Deserialize(const Value& fields) {
    ignoreReversedGraphics = fields.GetBool("ignoreReversedGraphics", ignoreReversedGraphics);
    blockingObjects = static_cast<int>(fields.GetInt("blockingObjects", blockingObjects));
    uifields::ReportUnknownFields(*this, StaticTypeName(), fields);
}

}  // namespace engine
