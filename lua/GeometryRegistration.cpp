// Rectangles, bounds, planes, rays (3D and 2D), ray-cast hits, rectangle offsets and layer masks
// under `native.Engine`, with the members of a game engine's scripting API. Members with out
// parameters answer them as extra results (`local hit, enter = plane:Raycast(ray)`).
#include <string>
#include <vector>

#include "binding/ValueClass.h"
#include "lua/ValueRegistration.h"

namespace {

using binding::ValueClass;
using binding::ValueRef;
using engine::Bounds;
using engine::LayerMask;
using engine::Plane;
using engine::Ray;
using engine::Ray2D;
using engine::RaycastHit;
using engine::Rect;
using engine::RectOffset;
using engine::Vector2;
using engine::Vector3;

// Exposes geometry value types to Lua as tables of constructors, properties and methods.
// RegisterGeometryClasses runs one function per group of types, and each builds its ValueClass
// tables on the environment it is given. Members that only read take the value by const reference;
// members that change it take a ValueRef and write through it. Functions with two results or a
// free number of arguments work on the Lua stack directly and are registered as raw ones. The
// ToString methods share the small template below.
template <class T>
std::string Text(const T& v) {
    // ValueToString receives an address and a kind tag that says how to read it. Both are derived
    // from the same T, so they cannot disagree.
    return binding::ValueToString(binding::ValueKindOf<T>::kind, &v);
}

// The rectangle is written as a corner and a size, so the edge setters have to derive them. Moving
// a lower edge keeps the opposite one: with x 10 and width 30, xMax is 40, and xMin = 15 rebuilds
// the rectangle from 15 to 40, which leaves a width of 25. Moving an upper edge changes only the
// size: xMax = 50 gives width 50 - 10 = 40. There is no clamping in the xMax setter, so xMax = 5
// gives a width of -5.
void RegisterRect(binding::LuaEnv& env) {
    ValueClass<Rect> c(env, "Engine.Rect");
    // The forms are empty, four numbers, position with size, and a copy. The copy matters in Lua,
    // where plain assignment of a table or userdata shares one object; this form returns a
    // separate value that can be changed alone.
    c.Constructor([] { return Rect(); }, [](float x, float y, float w, float h) { return Rect(x, y, w, h); },
                  [](const Vector2& p, const Vector2& s) { return Rect(p.x, p.y, s.x, s.y); },
                  [](const Rect& r) { return r; })
        .Property(
            "position", [](const Rect& r) { return r.position(); },
            [](ValueRef<Rect> r, const Vector2& p) {
                // Only the corner is written, so the rectangle moves as a whole and its upper
                // edges shift with it, unlike setting `min`, which resizes.
                r->x = p.x;
                r->y = p.y;
            })
        .Property(
            "size", [](const Rect& r) { return r.size(); },
            [](ValueRef<Rect> r, const Vector2& s) {
                // The corner stays in place, so the rectangle grows or shrinks at its upper edges
                // and its center moves.
                r->width = s.x;
                r->height = s.y;
            })
        .Property(
            "center", [](const Rect& r) { return r.center(); },
            [](ValueRef<Rect> r, const Vector2& mid) {
                // The size is kept and the corner worked out from it: for a width of 100, a center
                // x of 200 puts x at 200 - 50 = 150. When a script sets both, size has to come
                // before center, since a later change of size moves the center again.
                r->x = mid.x - r->width / 2;
                r->y = mid.y - r->height / 2;
            })
        .Property(
            "min", [](const Rect& r) { return r.min(); },
            [](ValueRef<Rect> r, const Vector2& m) { *r = Rect::MinMaxRect(m.x, m.y, r->xMax(), r->yMax()); })
        .Property(
            "max", [](const Rect& r) { return r.max(); },
            [](ValueRef<Rect> r, const Vector2& m) { *r = Rect::MinMaxRect(r->xMin(), r->yMin(), m.x, m.y); })
        .Property(
            "xMin", [](const Rect& r) { return r.xMin(); },
            [](ValueRef<Rect> r, float v) { *r = Rect::MinMaxRect(v, r->yMin(), r->xMax(), r->yMax()); })
        .Property(
            "xMax", [](const Rect& r) { return r.xMax(); }, [](ValueRef<Rect> r, float v) { r->width = v - r->x; })
        .Property(
            "yMin", [](const Rect& r) { return r.yMin(); },
            [](ValueRef<Rect> r, float v) { *r = Rect::MinMaxRect(r->xMin(), v, r->xMax(), r->yMax()); })
        .Property(
            "yMax", [](const Rect& r) { return r.yMax(); }, [](ValueRef<Rect> r, float v) { r->height = v - r->y; })
        .Method(
            "Contains", [](const Rect& r, const Vector2& p) { return r.Contains(p); },
            [](const Rect& r, const Vector3& p) {
                // The third component is dropped, so the point (3, 4, 100) is tested as (3, 4).
                return r.Contains({p.x, p.y});
            })
        .Method("Overlaps", [](const Rect& r, const Rect& o) { return r.Overlaps(o); })
        .Method("Set", [](ValueRef<Rect> r, float x, float y, float w, float h) { *r = Rect(x, y, w, h); })
        .Method("ToString", [](const Rect& r) { return Text(r); })
        .StaticMethod("MinMaxRect", &Rect::MinMaxRect)
        .StaticProperty("zero", [] { return Rect(); });
}

// Center and extents are written as fields, while size, min and max go through the methods of
// Bounds. Setting one corner passes the current opposite corner along: for a box from (0, 0, 0) to
// (10, 10, 10), min = (4, 4, 4) calls SetMinMax with (4, 4, 4) and (10, 10, 10), which puts the
// center at (7, 7, 7). Setting the center leaves the extents alone and so moves the whole box.
void RegisterBounds(binding::LuaEnv& env) {
    ValueClass<Bounds> c(env, "Engine.Bounds");
    // The two vectors are a center and a full size, not two corners; a script that has corners
    // makes an empty value and calls SetMinMax.
    c.Constructor([] { return Bounds(); },
                  [](const Vector3& center, const Vector3& size) { return Bounds(center, size); })
        .Property(
            "center", [](const Bounds& b) { return b.center; },
            [](ValueRef<Bounds> b, const Vector3& v) { b->center = v; })
        .Property(
            "extents", [](const Bounds& b) { return b.extents; },
            [](ValueRef<Bounds> b, const Vector3& v) { b->extents = v; })
        .Property(
            "size", [](const Bounds& b) { return b.size(); },
            [](ValueRef<Bounds> b, const Vector3& v) { b->SetSize(v); })
        .Property(
            "min", [](const Bounds& b) { return b.min(); },
            [](ValueRef<Bounds> b, const Vector3& v) { b->SetMinMax(v, b->max()); })
        .Property(
            "max", [](const Bounds& b) { return b.max(); },
            [](ValueRef<Bounds> b, const Vector3& v) { b->SetMinMax(b->min(), v); })
        .Method(
            "Encapsulate", [](ValueRef<Bounds> b, const Vector3& p) { b->Encapsulate(p); },
            [](ValueRef<Bounds> b, const Bounds& o) { b->Encapsulate(o); })
        .Method(
            "Expand", [](ValueRef<Bounds> b, float amount) { b->Expand(amount); },
            [](ValueRef<Bounds> b, const Vector3& amount) { b->Expand(amount); })
        .Method("SetMinMax", [](ValueRef<Bounds> b, const Vector3& lo, const Vector3& hi) { b->SetMinMax(lo, hi); })
        .Method("Contains", [](const Bounds& b, const Vector3& p) { return b.Contains(p); })
        .Method("Intersects", [](const Bounds& b, const Bounds& o) { return b.Intersects(o); })
        .Method("ClosestPoint", [](const Bounds& b, const Vector3& p) { return b.ClosestPoint(p); })
        .Method("SqrDistance", [](const Bounds& b, const Vector3& p) { return b.SqrDistance(p); })
        // bounds:IntersectRay(ray) answers whether it meets the box and the distance.
        .RawMethod("IntersectRay",
                   [](lua_State* L) {
                       // Starting from 0 gives the second result a defined value even if the test
                       // leaves it unwritten. With the colon call, the box is argument 1 and the
                       // ray argument 2.
                       float distance = 0;
                       const bool hit = binding::Get<Bounds>(L, 1).IntersectRay(binding::Get<Ray>(L, 2), distance);
                       // The first value pushed is the first result in Lua. The distance is pushed
                       // on a miss too, so a script has to check the boolean before it uses the
                       // number.
                       lua_pushboolean(L, hit);
                       lua_pushnumber(L, distance);
                       return 2;
                   })
        .Method("ToString", [](const Bounds& b) { return Text(b); });
}

// The constructor is chosen by argument count and type: a second argument that is a vector is a
// point on the plane, a number is the offset d, and three vectors are points that span it. The
// normal setter stores the vector as given and leaves the offset untouched; SetNormalAndPosition
// replaces both. `flipped` answers a new plane, while Flip changes the one it is called on.
void RegisterPlane(binding::LuaEnv& env) {
    ValueClass<Plane> c(env, "Engine.Plane");
    c.Constructor([] { return Plane(); },
                  [](const Vector3& normal, const Vector3& point) { return Plane(normal, point); },
                  [](const Vector3& normal, float d) { return Plane(normal, d); },
                  [](const Vector3& a, const Vector3& b, const Vector3& p) { return Plane(a, b, p); })
        .Property(
            "normal", [](const Plane& p) { return p.normal; },
            [](ValueRef<Plane> p, const Vector3& n) { p->normal = n; })
        .Property("flipped", [](const Plane& p) { return p.flipped(); })
        .Method("GetDistanceToPoint", [](const Plane& p, const Vector3& v) { return p.GetDistanceToPoint(v); })
        .Method("GetSide", [](const Plane& p, const Vector3& v) { return p.GetSide(v); })
        .Method("SameSide", [](const Plane& p, const Vector3& a, const Vector3& b) { return p.SameSide(a, b); })
        .Method("ClosestPointOnPlane", [](const Plane& p, const Vector3& v) { return p.ClosestPointOnPlane(v); })
        .Method("Flip", [](ValueRef<Plane> p) { p->Flip(); })
        .Method("Translate", [](ValueRef<Plane> p, const Vector3& t) { p->Translate(t); })
        .Method("SetNormalAndPosition",
                [](ValueRef<Plane> p, const Vector3& n, const Vector3& v) { p->SetNormalAndPosition(n, v); })
        .Method("Set3Points",
                [](ValueRef<Plane> p, const Vector3& a, const Vector3& b, const Vector3& v) { p->Set3Points(a, b, v); })
        // plane:Raycast(ray) answers whether the ray meets the plane ahead and the distance along it.
        .RawMethod("Raycast",
                   [](lua_State* L) {
                       // A ray that starts 5 above an upward-facing plane and points straight down
                       // answers true and 5. As with IntersectRay, the number comes back on a miss
                       // as well and counts only when the first result is true.
                       float enter = 0;
                       const bool hit = binding::Get<Plane>(L, 1).Raycast(binding::Get<Ray>(L, 2), enter);
                       lua_pushboolean(L, hit);
                       lua_pushnumber(L, enter);
                       return 2;
                   })
        .Method("ToString", [](const Plane& p) { return Text(p); });
}

void RegisterRays(binding::LuaEnv& env) {
    // The direction setter normalizes, which keeps the argument of GetPoint a true distance.
    // Setting (0, 3, 4), of length 5, stores (0, 0.6, 0.8), and from the origin GetPoint(10) then
    // lands on (0, 6, 8). A script therefore cannot read back the length it assigned.
    ValueClass<Ray> ray(env, "Engine.Ray");
    ray.Constructor([] { return Ray(); }, [](const Vector3& o, const Vector3& d) { return Ray(o, d); })
        .Property(
            "origin", [](const Ray& r) { return r.origin; }, [](ValueRef<Ray> r, const Vector3& o) { r->origin = o; })
        .Property(
            "direction", [](const Ray& r) { return r.direction; },
            [](ValueRef<Ray> r, const Vector3& d) { r->direction = d.normalized(); })
        .Method("GetPoint", [](const Ray& r, float distance) { return r.GetPoint(distance); })
        .Method("ToString", [](const Ray& r) { return Text(r); });

    // The same rule holds in two dimensions: a direction of (3, 4) is stored as (0.6, 0.8).
    ValueClass<Ray2D> ray2(env, "Engine.Ray2D");
    ray2.Constructor([] { return Ray2D(); }, [](const Vector2& o, const Vector2& d) { return Ray2D(o, d); })
        .Property(
            "origin", [](const Ray2D& r) { return r.origin; },
            [](ValueRef<Ray2D> r, const Vector2& o) { r->origin = o; })
        .Property(
            "direction", [](const Ray2D& r) { return r.direction; },
            [](ValueRef<Ray2D> r, const Vector2& d) { r->direction = d.normalized(); })
        .Method("GetPoint", [](const Ray2D& r, float distance) { return r.GetPoint(distance); })
        .Method("ToString", [](const Ray2D& r) { return Text(r); });

    // A hit starts out empty, and a script that builds one fills it through the setters. Unlike a
    // ray's direction, the normal is stored exactly as given.
    ValueClass<RaycastHit> hit(env, "Engine.RaycastHit");
    hit.Constructor([] { return RaycastHit(); })
        .Property(
            "point", [](const RaycastHit& h) { return h.point; },
            [](ValueRef<RaycastHit> h, const Vector3& p) { h->point = p; })
        .Property(
            "normal", [](const RaycastHit& h) { return h.normal; },
            [](ValueRef<RaycastHit> h, const Vector3& n) { h->normal = n; })
        .Method("ToString", [](const RaycastHit& h) { return Text(h); });
}

// The constructor takes whole numbers in the order l, r, t, b. Add and Remove work on a const
// offset and a const rectangle and answer a new rectangle, so the script has to use the result;
// neither argument changes.
void RegisterRectOffset(binding::LuaEnv& env) {
    ValueClass<RectOffset> c(env, "Engine.RectOffset");
    c.Constructor([] { return RectOffset(); }, [](int l, int r, int t, int b) { return RectOffset(l, r, t, b); })
        .Property("horizontal", [](const RectOffset& o) { return o.horizontal(); })
        .Property("vertical", [](const RectOffset& o) { return o.vertical(); })
        .Method("Add", [](const RectOffset& o, const Rect& r) { return o.Add(r); })
        .Method("Remove", [](const RectOffset& o, const Rect& r) { return o.Remove(r); })
        .Method("ToString", [](const RectOffset& o) { return Text(o); });
}

// LayerMask.GetMask("UI", "Water") or LayerMask.GetMask({"UI", "Water"}).
int GetMask(lua_State* L) {
    std::vector<std::string> names;
    // The count is taken once, before the arguments are read, so values that reading might put on
    // the stack are not taken for further arguments.
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        // Tables and single names may be mixed: GetMask("UI", {"Water", "Ground"}) collects UI,
        // Water and Ground in that order. Whatever is not a table is read as a string, and a call
        // with no arguments passes an empty list on.
        if (lua_istable(L, i)) {
            auto list = binding::Get<std::vector<std::string>>(L, i);
            names.insert(names.end(), list.begin(), list.end());
        } else {
            names.push_back(binding::Get<std::string>(L, i));
        }
    }
    // The result is a plain integer, not a LayerMask value; a script that wants the value type
    // passes the number to the Engine.LayerMask constructor.
    lua_pushinteger(L, LayerMask::GetMask(names));
    return 1;
}

// The naming functions are static and concern the layers themselves, not one mask, so SetLayerName
// needs no mask to call it on. GetMask is registered raw because a typed lambda has a fixed list
// of parameters.
void RegisterLayerMask(binding::LuaEnv& env) {
    ValueClass<LayerMask> c(env, "Engine.LayerMask");
    c.Constructor([] { return LayerMask(); }, [](int value) { return LayerMask(value); })
        .Method("ToString", [](const LayerMask& m) { return Text(m); })
        .StaticMethod("NameToLayer", [](const std::string& name) { return LayerMask::NameToLayer(name); })
        .StaticMethod("LayerToName", &LayerMask::LayerToName)
        .StaticMethod("SetLayerName", &LayerMask::SetLayerName)
        .RawStaticMethod("GetMask", GetMask);
}

}  // namespace

// The calls share nothing but `env`, and none takes a result from another. Vector2 and Vector3
// appear throughout as arguments and results but get no table from this function. A further value
// type needs a function like those above and a call here.
void RegisterGeometryClasses(binding::LuaEnv& env) {
    RegisterRect(env);
    RegisterBounds(env);
    RegisterPlane(env);
    RegisterRays(env);
    RegisterRectOffset(env);
    RegisterLayerMask(env);
}
