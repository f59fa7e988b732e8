/*
 * Places interface elements and answers the painter's geometry questions: an element's rectangle,
 * its mapping to the screen, and the order in which things are drawn. Update takes one root canvas
 * at a time: the root is sized and placed, layout rebuilding runs, then a walk from parent to
 * child turns rectangles into local positions. Two position maps link one pass to the next: the
 * last pass's map is read to spot moves while the new one is filled, and they change places at the
 * end. CollectItems reads the transforms as they stand, so an Update has to come first for current
 * results.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask2D.h"

namespace engine {

namespace {

// Positions the last pass wrote, by instance id: a different value now means someone moved it.
// Each pass writes a fresh map, so elements that are gone are forgotten.
using PositionMap = std::unordered_map<std::int64_t, Vector3>;
// What the previous pass left behind; ResolveChild only reads it while a pass runs.
PositionMap& Written() {
    static PositionMap written;
    return written;
}
// Filled during a pass and swapped in at its end, so a lookup in ResolveChild cannot meet a value
// from the pass still running.
PositionMap& Writing() {
    static PositionMap writing;
    return writing;
}

// The pivot is the origin of local space, so the rectangle starts at minus pivot times size: 200 x
// 100 with pivot (0.5, 0) gives x -100, y 0, width 200, height 100.
Rect PivotRect(Vector2 size, Vector2 pivot) { return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y); }

bool IsRootCanvasObject(const GameObject* go) {
    auto* c = go->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// A local scale is multiplied by the parent's, so the wanted world scale is divided by it first: 2
// under a parent scaled by 4 becomes 0.5. A parent axis of 0 cannot be divided by; s is then used
// as it is.
void SetWorldScale(Transform& t, float s) {
    Vector3 parent = Vector3::one();
    if (Transform* p = t.parent()) parent = p->lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    t.SetLocalScale({div(s, parent.x), div(s, parent.y), div(s, parent.z)});
}

// Step 1: size and place one root canvas.
void PlaceRootCanvas(Canvas& canvas, RectTransform& rt) {
    // Has to run before scaleFactor() is read below, because the scaler is what sets that factor.
    if (auto* scaler = canvas.GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) scaler->Handle();
    // A world-space canvas keeps the size and transform it was given; its children are still laid
    // out by the walk that follows.
    if (canvas.renderMode() == RenderMode::WorldSpace) return;
    const Rect px = canvas.pixelRect();
    const float scale = canvas.scaleFactor();
    // Size in canvas units: 1920 pixels at scale 1.5 make 1280 units, and the world scale set
    // below brings them back to 1920.
    rt.SetSizeDelta({px.width / scale, px.height / scale});
    const Vector2 pivot = rt.pivot();
    const Vector3 pivotPx{px.x + pivot.x * px.width, px.y + pivot.y * px.height, 0};
    Camera* cam = canvas.eventCamera();
    if (!cam) {
        // Without a camera world units are screen pixels, so the pivot's pixel is the position and
        // the scale factor is the world scale.
        rt.SetPosition(pivotPx);
        SetWorldScale(rt, scale);
    } else {
        const float d = canvas.planeDistance();
        rt.SetPosition(cam->ScreenToWorldPoint({pivotPx.x, pivotPx.y, d}));
        // The world height the screen spans at the plane's distance, shared out over the canvas
        // height: 9 world units over 720 canvas units give a scale of 0.0125, so the canvas fills
        // the view.
        const Vector3 lo = cam->ScreenToWorldPoint({0, 0, d}), hi = cam->ScreenToWorldPoint({0, px.height, d});
        const float canvasHeight = px.height / scale;
        SetWorldScale(rt, canvasHeight > 0 ? (hi.y - lo.y) / canvasHeight : 1);
    }
    Writing()[rt.GetInstanceID()] = rt.localPosition();
}

// Step 2 for one element inside its parent's local rectangle; returns its own.
Rect ResolveChild(RectTransform& rt, const Rect& parentRect) {
    const auto& written = Written();
    const Vector3 now = rt.localPosition();
    // Written x 100 and present x 130 add 30 to the anchored position, so GetRect below already
    // includes the move; without this the element would snap back. An element with no entry counts
    // as not moved.
    if (auto it = written.find(rt.GetInstanceID()); it != written.end() && !(it->second == now)) {
        rt.SetAnchoredPosition(rt.anchoredPosition() + Vector2(now.x - it->second.x, now.y - it->second.y));
    }
    const Rect r = rt.GetRect(parentRect);
    const Vector2 pivot = rt.pivot();
    // GetRect gives the corner, localPosition wants the pivot: x 10, width 100 and pivot 0.5 give
    // 60. The rectangle says nothing of depth, so z is kept.
    const Vector3 placed{r.x + pivot.x * r.width, r.y + pivot.y * r.height, now.z};
    rt.SetLocalPosition(placed);
    Writing()[rt.GetInstanceID()] = placed;
    return PivotRect(r.size(), pivot);
}

// The pixel density handed on is the vertical scale without its sign, since a mirrored element has
// a negative one; 1 stands in when there is no valid mapping.
void NotifyGraphics(GameObject& go, const Rect& local) {
    for (Graphic* g : go.GetComponents<Graphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        const ScreenMapping m = g->screenMapping();
        g->OnLayoutResolved(local, m.valid ? std::fabs(m.scale.y) : 1.0f);
    }
}

// Depth first with its own stack instead of recursion. A parent is resolved before its children,
// because their anchors refer to its rectangle.
void LayoutTree(GameObject& root, const Rect& rootRect) {
    struct Pending {
        GameObject* go;
        Rect parentRect;
    };
    NotifyGraphics(root, rootRect);
    std::vector<Pending> stack;
    // Pushed last to first so that the first child is popped first. The test comes before the
    // decrement, so the unsigned index ends cleanly at 0.
    for (std::size_t i = root.childCount(); i-- > 0;) stack.push_back({root.GetChild(i), rootRect});
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        if (!p.go->activeSelf()) continue;
        // An object with a plain Transform has no rectangle, so its children resolve against the
        // one it received.
        Rect own = p.parentRect;
        if (auto* rt = dynamic_cast<RectTransform*>(p.go->transform())) {
            own = ResolveChild(*rt, p.parentRect);
            NotifyGraphics(*p.go, own);
        }
        for (std::size_t i = p.go->childCount(); i-- > 0;) stack.push_back({p.go->GetChild(i), own});
    }
}

}  // namespace

void UILayout::Update() {
    // After the swap this map still holds positions from two passes ago.
    Writing().clear();
    for (Canvas* canvas : Object::FindObjectsOfType<Canvas>()) {
        // Nested canvases are skipped because the walk from their root reaches them.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        RectTransform* rt = canvas->rectTransform();
        if (!rt) continue;
        PlaceRootCanvas(*canvas, *rt);
        // Sits between the two: it needs the root's new size, and the walk reads the rectangles it
        // sets.
        LayoutRebuilder::RebuildCanvas(*canvas->gameObject());
        LayoutTree(*canvas->gameObject(), PivotRect(rt->sizeDelta(), rt->pivot()));
    }
    // Elements the pass did not visit (destroyed, or inactive) are forgotten; an inactive one is
    // placed afresh when it comes back.
    std::swap(Written(), Writing());
}

// Computed from anchors at each call, not from stored positions.
Rect UILayout::LocalRect(const RectTransform& rt) {
    // Up to the root canvas (or the top RectTransform), then down resolving each level.
    std::vector<const RectTransform*> chain{&rt};
    for (Transform* p = rt.parent(); p; p = p->parent()) {
        if (IsRootCanvasObject(chain.back()->gameObject())) break;
        auto* prt = dynamic_cast<const RectTransform*>(p);
        if (!prt) break;
        chain.push_back(prt);
    }
    const RectTransform* top = chain.back();
    Rect r = PivotRect(top->sizeDelta(), top->pivot());
    // The top is the last entry and already resolved, so a chain of three handles index 1, then 0;
    // a chain of one skips the loop.
    for (std::size_t i = chain.size() - 1; i-- > 0;) r = PivotRect(chain[i]->GetRect(r).size(), chain[i]->pivot());
    return r;
}

// Gives the pivot's place on the screen and how far one local unit along each axis moves there.
// Scaled by 2 and turned a quarter, the x axis is (0, 2) and scale.x is 2.
ScreenMapping UILayout::MapToScreen(const Transform& t) {
    ScreenMapping m;
    // The element's world axes: turned and scaled with it and its parents.
    const Vector3 p = t.position(), s = t.lossyScale();
    const Vector3 ax = t.TransformVector({1, 0, 0}), ay = t.TransformVector({0, 1, 0});
    // A length has no sign, so mirroring is put back from the scale: axis (-2, 0) with s.x -2
    // gives -2.
    auto signedLength = [](Vector2 axis, float sign) { return sign < 0 ? -axis.magnitude() : axis.magnitude(); };
    Canvas* canvas = Canvas::Of(t.gameObject());
    Camera* cam = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
    if (!cam) {
        m.origin = {p.x, p.y};
        m.xAxis = {ax.x, ax.y};
        m.yAxis = {ay.x, ay.y};
        m.scale = {signedLength(m.xAxis, s.x), signedLength(m.yAxis, s.y)};
        m.valid = true;
        return m;
    }
    // Projects the pivot and the points one unit along each axis; the differences are the axes in
    // pixels.
    const Vector3 o = cam->WorldToScreenPoint(p);
    const Vector3 ox = cam->WorldToScreenPoint(p + ax);
    const Vector3 oy = cam->WorldToScreenPoint(p + ay);
    m.origin = {o.x, o.y};
    m.xAxis = {ox.x - o.x, ox.y - o.y};
    m.yAxis = {oy.x - o.x, oy.y - o.y};
    // Where nothing turns, the axes' own directions give the sign, as a mirroring camera would.
    const float sx = m.xAxis.y == 0 ? m.xAxis.x : s.x, sy = m.yAxis.x == 0 ? m.yAxis.y : s.y;
    m.scale = {signedLength(m.xAxis, sx), signedLength(m.yAxis, sy)};
    // A depth of 0 or less means the pivot is not in front of the camera.
    m.valid = o.z > 0 && std::isfinite(m.scale.x) && std::isfinite(m.scale.y);
    return m;
}

std::vector<Canvas*> UILayout::SortingRoots() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Object::FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->IsSortingRoot()) roots.push_back(c);
    // The sort must be stable: canvases of equal order keep the order they were found in.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return roots;
}

namespace {

// A stack entry with what an object inherits. Each child gets its own copy, so a mask or group on
// one sibling does not reach the next.
struct Walk {
    GameObject* go;
    Rect clip;
    bool clipped;
    float alpha;
    bool blocks;
};

// Rectangles that do not meet give a size of 0, not a negative one: 0..10 and 20..30 give x 20,
// width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Canvas groups on one object change what its subtree inherits.
void ApplyGroups(const GameObject& go, Walk& w) {
    // Alphas multiply, so 0.5 inside 0.5 gives 0.25, while one group that does not block turns
    // blocking off.
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups) {
            w.alpha = 1;
            w.blocks = true;
        }
        w.alpha *= g->alpha();
        w.blocks = w.blocks && g->blocksRaycasts;
    }
}

void ApplyMask(GameObject& go, Walk& w) {
    auto* mask = go.GetComponent<RectMask2D>();
    if (!mask || !mask->isActiveAndEnabled()) return;
    auto* rt = dynamic_cast<RectTransform*>(go.transform());
    if (!rt) return;
    const ScreenMapping m = UILayout::MapToScreen(*rt);
    const Rect r = UILayout::LocalRect(*rt);
    // Clipping is by screen rectangle: a turned mask clips to the box around its corners.
    const Vector2 corners[] = {m.ToScreen(r.min()), m.ToScreen(r.max()), m.ToScreen({r.xMin(), r.yMax()}),
                               m.ToScreen({r.xMax(), r.yMin()})};
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) lo = Vector2::Min(lo, c), hi = Vector2::Max(hi, c);
    const Rect screen(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    // Before the first mask the clip is an empty placeholder; intersecting with it would hide
    // everything.
    w.clip = w.clipped ? Intersect(w.clip, screen) : screen;
    w.clipped = true;
}

}  // namespace

// Appends without clearing, so one list can gather several canvases; depth starts again at 0 in
// each call.
void UILayout::CollectItems(const Canvas& root, std::vector<CanvasItem>& out) {
    GameObject* top = root.gameObject();
    if (!top || !top->activeInHierarchy()) return;
    // Groups above a nested sorting root still apply to it.
    Walk start{top, {}, false, 1, true};
    for (GameObject* p = top->parent(); p; p = p->parent()) ApplyGroups(*p, start);
    std::vector<Walk> stack{start};
    int depth = 0;
    while (!stack.empty()) {
        Walk w = stack.back();
        stack.pop_back();
        GameObject* go = w.go;
        if (!go->activeSelf()) continue;
        // The starting canvas is a sorting root itself and must not be skipped by its own test.
        if (go != top) {
            auto* c = go->GetComponent<Canvas>();
            if (c && c->isActiveAndEnabled() && c->IsSortingRoot()) continue;
        }
        ApplyGroups(*go, w);
        for (Graphic* g : go->GetComponents<Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            const bool clip = w.clipped && g->maskable();
            out.push_back({g, w.clip, clip, w.alpha, w.blocks, depth++});
        }
        // Comes after the object's own graphics, so a mask clips its children but not the object
        // it sits on.
        ApplyMask(*go, w);
        for (std::size_t i = go->childCount(); i-- > 0;)
            stack.push_back({go->GetChild(i), w.clip, w.clipped, w.alpha, w.blocks});
    }
}

// With both maps empty, the next pass takes no difference for a move.
void UILayout::Reset() {
    Written().clear();
    Writing().clear();
}

}  // namespace engine
