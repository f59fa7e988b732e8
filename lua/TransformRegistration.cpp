// Scene objects and their transforms as scripts move, turn and parent them: the world
// placement (position, rotation, lossyScale, the axes), Translate, Rotate, RotateAround, LookAt,
// the point and direction conversions, SetParent with worldPositionStays, and the objects'
// constructor, tags, layers and component lookups. Vectors and rotations are value types
// (binding/ValueTypes.h); a table still converts where a vector is taken.
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "binding/TypeRef.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "lua/EngineRegistrationParts.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Quaternion;
using engine::Space;
using engine::Transform;
using engine::Vector3;

// A Space argument: only the two values the enumeration has, so that Rotate(axis, 90) reads
// as an angle and Rotate(eulers, Space.World) as a space.
struct SpaceArg {
    Space value = Space::Self;
};

}  // namespace

namespace binding {
// This has to stand before the registration functions whose lambdas take a SpaceArg: once
// Convert<SpaceArg> had been instantiated from the primary template, it could no longer be
// specialized.
template <>
struct Convert<SpaceArg> {
    // lua_isinteger looks at how the number is stored, so the float 1.0 and the text "1" are
    // refused although their value would fit. The integer 90 passes that first test and fails the
    // range, which leaves Rotate(axis, 90) to the overload with an angle.
    static bool Is(lua_State* L, int idx) {
        if (!lua_isinteger(L, idx)) return false;
        const lua_Integer v = lua_tointeger(L, idx);
        return v == 0 || v == 1;
    }
    // Repeats the test because the cast takes whatever integer it is given: a 2 would become a
    // Space with no enumerator behind it.
    static SpaceArg Get(lua_State* L, int idx) {
        if (!Is(L, idx)) ThrowConversion(L, idx, "Engine.Space");
        return {static_cast<Space>(lua_tointeger(L, idx))};
    }
};
}  // namespace binding

namespace {

// Getters and setters are handed over as member pointers, so an assignment in a script runs the
// Transform setter itself with no logic in between. lossyScale comes with a getter alone; a script
// changes scale through localScale.
void RegisterTransformPlacement(binding::Class<Transform>& c) {
    c.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("right", &Transform::right, &Transform::SetRight)
        .Property("up", &Transform::up, &Transform::SetUp)
        .Property("forward", &Transform::forward, &Transform::SetForward)
        .Property("lossyScale", &Transform::lossyScale);
}

// Translate and Rotate tell their forms apart by argument count and types. A last integer of 0 or
// 1 can be a Space, and a last Transform makes Translate relative to it. For Rotate, three numbers
// are Euler angles, as Rotate(0, 90, 0) becomes Rotate(Vector3(0, 90, 0)), while a vector followed
// by a number is an axis with its angle.
void RegisterTransformMotion(binding::Class<Transform>& c) {
    // Lambdas are used because a pointer to an overloaded member needs a cast to choose one and
    // loses default arguments. The forms without a space leave that choice to Transform.
    c.Method(
         "Translate", [](Transform& t, const Vector3& v) { t.Translate(v); },
         [](Transform& t, const Vector3& v, SpaceArg s) { t.Translate(v, s.value); },
         [](Transform& t, const Vector3& v, Transform* relativeTo) { t.Translate(v, relativeTo); },
         [](Transform& t, float x, float y, float z) {
             t.Translate({x, y, z});
         },
         [](Transform& t, float x, float y, float z, SpaceArg s) {
             t.Translate({x, y, z}, s.value);
         },
         [](Transform& t, float x, float y, float z, Transform* relativeTo) {
             t.Translate({x, y, z}, relativeTo);
         })
        .Method(
            "Rotate", [](Transform& t, const Vector3& e) { t.Rotate(e); },
            [](Transform& t, const Vector3& e, SpaceArg s) { t.Rotate(e, s.value); },
            [](Transform& t, const Vector3& axis, float angle) { t.Rotate(axis, angle); },
            [](Transform& t, float x, float y, float z) { t.Rotate(Vector3(x, y, z)); },
            [](Transform& t, const Vector3& axis, float angle, SpaceArg s) { t.Rotate(axis, angle, s.value); },
            [](Transform& t, float x, float y, float z, SpaceArg s) { t.Rotate(Vector3(x, y, z), s.value); })
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("RotateAround", [](Transform& t, const Vector3& point, const Vector3& axis,
                                   float angle) { t.RotateAround(point, axis, angle); })
        .Method(
            "LookAt", [](Transform& t, Transform& target) { t.LookAt(target); },
            [](Transform& t, Transform& target, const Vector3& up) { t.LookAt(target, up); },
            [](Transform& t, const Vector3& p) { t.LookAt(p); },
            [](Transform& t, const Vector3& p, const Vector3& up) { t.LookAt(p, up); });
    // Each conversion takes a vector or its three numbers.
    auto both = [&c](const char* name, Vector3 (Transform::*fn)(Vector3) const) {
        // The inner lambdas are kept by the class and run later, so they copy fn; a reference to
        // it would dangle once both has returned. c may be captured by reference, as both is
        // called only while this function runs.
        c.Method(
            name, [fn](Transform& t, const Vector3& v) { return (t.*fn)(v); },
            [fn](Transform& t, float x, float y, float z) {
                return (t.*fn)({x, y, z});
            });
    };
    // The six fit one helper because they share a signature: a const member taking Vector3 by
    // value. One with a const reference parameter would not convert to the pointer type both
    // expects.
    both("TransformPoint", &Transform::TransformPoint);
    both("InverseTransformPoint", &Transform::InverseTransformPoint);
    both("TransformDirection", &Transform::TransformDirection);
    both("InverseTransformDirection", &Transform::InverseTransformDirection);
    both("TransformVector", &Transform::TransformVector);
    both("InverseTransformVector", &Transform::InverseTransformVector);
}

// Assigning parent does the same as SetParent(p): both pass true, so the object stays where it is
// in the world while its local values are adapted. To keep the local values a script has to call
// SetParent(p, false), for which the property has no form.
void RegisterTransformHierarchy(binding::Class<Transform>& c) {
    c.Property(
         "parent", [](Transform& t) { return t.parent(); },
         [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
        .Property("root", &Transform::root)
        .Property("childCount", [](Transform& t) { return static_cast<int>(t.childCount()); })
        // A negative index is out of range like any other, not a huge one.
        .Method("GetChild", [](Transform& t,
                               int index) { return index < 0 ? nullptr : t.GetChild(static_cast<std::size_t>(index)); })
        .Method("Find", [](Transform& t, const std::string& path) { return t.Find(path); })
        // SetParent(p) keeps the world placement, SetParent(p, false) the local one.
        .Method(
            "SetParent", [](Transform& t, Transform* parent) { return t.SetParent(parent, true); },
            [](Transform& t, Transform* parent, bool worldPositionStays) {
                return t.SetParent(parent, worldPositionStays);
            })
        .Method("IsChildOf", [](Transform& t, Transform* parent) { return t.IsChildOf(parent); })
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling);
}

// GameObject(), GameObject(name), GameObject(name, type, ...): a new active object at the root
// of the active scene with the components of the given types added.
int NewGameObject(lua_State* L) {
    const int n = lua_gettop(L);
    // A nil name counts as no name, so GameObject(nil, SomeType) takes the default name and still
    // gets its component.
    std::string name = n >= 1 && !lua_isnil(L, 1) ? binding::Get<std::string>(L, 1) : "New Game Object";
    std::vector<binding::TypeRef> types;
    // The types are all converted before the object exists: if the third argument is no type and
    // Get throws, no object lacking its components is left in the scene. With three arguments i
    // runs over 2 and 3; with none or one the list stays empty.
    for (int i = 2; i <= n; ++i) types.push_back(binding::Get<binding::TypeRef>(L, i));
    GameObject* go = GameObject::Create(std::move(name));
    for (const auto& type : types) go->AddComponent(type.EngineLookupName());
    binding::Push(L, go);
    return 1;
}

// Makes an overload candidate of a function that reads the Lua stack itself. Since matches accepts
// whatever it is asked about, fn has to do its own conversions and return its own result count, as
// NewGameObject does.
binding::Candidate Raw(int (*fn)(lua_State*)) {
    binding::Candidate c;
    c.arity = 64;
    c.matches = [](lua_State*, int) { return true; };
    c.invoke = fn;
    return c;
}

// A lookup by type reaches the engine by name, which EngineLookupName supplies at the time of the
// call. The forms without includeInactive call the engine without that argument, so its own
// default decides. FindWithTag and FindGameObjectWithTag are two names for one call.
void RegisterGameObjectQueries(binding::Class<GameObject>& c) {
    using binding::TypeRef;
    c.RawStaticMethod("New", Raw(NewGameObject))
        .StaticMethod("FindWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); })
        .StaticMethod("FindGameObjectWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); })
        .StaticMethod("FindGameObjectsWithTag",
                      [](const std::string& tag) { return GameObject::FindGameObjectsWithTag(tag); })
        // The object base's finders, as a scene object's class offers them too.
        .StaticMethod(
            "FindObjectOfType",
            [](const TypeRef& type) { return GameObject::FindObjectOfType(type.EngineLookupName()); },
            [](const TypeRef& type, bool includeInactive) {
                return GameObject::FindObjectOfType(type.EngineLookupName(), includeInactive);
            })
        .StaticMethod(
            "FindObjectsOfType",
            [](const TypeRef& type) { return GameObject::FindObjectsOfType(type.EngineLookupName()); },
            [](const TypeRef& type, bool includeInactive) {
                return GameObject::FindObjectsOfType(type.EngineLookupName(), includeInactive);
            })
        .Property(
            "tag", [](GameObject& go) { return go.tag(); }, [](GameObject& go, const std::string& t) { go.SetTag(t); })
        .Property(
            "layer", [](GameObject& go) { return go.layer(); }, [](GameObject& go, int layer) { go.SetLayer(layer); })
        .Method("CompareTag", [](GameObject& go, const std::string& tag) { return go.CompareTag(tag); })
        .Method("GetComponents",
                [](GameObject& go, const TypeRef& type) { return go.GetComponents(type.EngineLookupName()); })
        .Method(
            "GetComponentInChildren",
            [](GameObject& go, const TypeRef& type) { return go.GetComponentInChildren(type.EngineLookupName()); },
            [](GameObject& go, const TypeRef& type, bool includeInactive) {
                return go.GetComponentInChildren(type.EngineLookupName(), includeInactive);
            })
        .Method(
            "GetComponentsInChildren",
            [](GameObject& go, const TypeRef& type) { return go.GetComponentsInChildren(type.EngineLookupName()); },
            [](GameObject& go, const TypeRef& type, bool includeInactive) {
                return go.GetComponentsInChildren(type.EngineLookupName(), includeInactive);
            })
        .Method("GetComponentInParent",
                [](GameObject& go, const TypeRef& type) { return go.GetComponentInParent(type.EngineLookupName()); })
        .Method("GetComponentsInParent",
                [](GameObject& go, const TypeRef& type) { return go.GetComponentsInParent(type.EngineLookupName()); });
}

// The same component lookups on components, as on their objects.
void RegisterComponentQueries(binding::Class<Component>& c) {
    using binding::TypeRef;
    // gameObject() may be null, so the entries that go through it test it first and fall back to
    // an empty answer: an empty tag, false from CompareTag, null for a single component; setting
    // the tag then does nothing. Otherwise the object does the search, and a component answers as
    // its object would.
    c.Property("transform", [](Component& self) { return self.transform(); })
        .Property(
            "tag", [](Component& self) { return self.gameObject() ? self.gameObject()->tag() : std::string(); },
            [](Component& self, const std::string& t) {
                if (self.gameObject()) self.gameObject()->SetTag(t);
            })
        .Method("CompareTag",
                [](Component& self, const std::string& tag) {
                    return self.gameObject() && self.gameObject()->CompareTag(tag);
                })
        .Method("GetComponent",
                [](Component& self, const TypeRef& type) {
                    return self.gameObject() ? self.gameObject()->GetComponent(type.EngineLookupName()) : nullptr;
                })
        .Method("GetComponents",
                [](Component& self, const TypeRef& type) {
                    // Both branches need one type, hence the typed empty vector; without an object
                    // the answer is an empty list rather than null.
                    return self.gameObject() ? self.gameObject()->GetComponents(type.EngineLookupName())
                                             : std::vector<Component*>{};
                })
        .Method("GetComponentInChildren",
                [](Component& self, const TypeRef& type) {
                    return self.gameObject() ? self.gameObject()->GetComponentInChildren(type.EngineLookupName())
                                             : nullptr;
                })
        .Method("GetComponentInParent", [](Component& self, const TypeRef& type) {
            return self.gameObject() ? self.gameObject()->GetComponentInParent(type.EngineLookupName()) : nullptr;
        });
}

}  // namespace

void RegisterTransformClasses(binding::LuaEnv& env) {
    // These numbers are tied to SpaceArg, which tests for 0 and 1 and casts them straight to
    // engine::Space, so they have to equal the values of that enumeration.
    binding::Enum<Space>(env, "Engine.Space", {{"World", 0}, {"Self", 1}});
    binding::Class<Transform> transform(env, "Engine.Transform");
    transform.Base<Component>();
    RegisterTransformPlacement(transform);
    RegisterTransformMotion(transform);
    RegisterTransformHierarchy(transform);
}

void RegisterSceneObjectQueries(binding::LuaEnv& env) {
    binding::Class<GameObject> go(env, "Engine.GameObject");
    RegisterGameObjectQueries(go);
    go.Property("scene", [](GameObject& g) { return g.scene(); });
    // Stays after RegisterGameObjectQueries, which puts New on the class: GameObject("Door") then
    // creates an object as GameObject.New("Door") does.
    go.CallableAsNew();
    binding::Class<Component> component(env, "Engine.Component");
    RegisterComponentQueries(component);
}
