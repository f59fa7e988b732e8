/*
 * Builds ready-made tweens for transforms, UI elements and audio sources. A shortcut checks its
 * object with Present, wraps one property in a getter and a setter, hands both to
 * TweenManager::To, Punch or Shake, and ties the tween to the object through SetTarget. Paths,
 * jumps and blendable moves differ: their getter records a start state in shared memory, and their
 * setter works from it. The setters keep a bare pointer and do not check it, so a new shortcut
 * must set the target as well. A null result means that no tween was made.
 */
#include "engine/tween/TweenShortcuts.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Debug.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The null test comes first, so IsDestroyed runs on a real object. Callers turn false into a null
// result, so code that chains onto a shortcut must be ready for null.
template <class T>
bool Present(T* object, const char* what) {
    if (object && !object->IsDestroyed()) return true;
    Debug::LogWarning(std::string(what) + ": the target is null or destroyed; no tween made");
    return false;
}

// The target is what lets the manager's controls by target find the tween. Snapping is written in
// either case, as false when the caller leaves it out.
Tweener* Targeted(Tweener* t, Object* target, bool snapping = false) {
    t->SetTarget(target);
    t->SetSnapping(snapping);
    return t;
}

// Returns a reference into v, so assigning to the result changes that one axis. An axis other than
// 0 or 1 means z.
float& Component(Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Tweener* PositionAxis(Transform* t, int axis, float to, float duration, bool snapping, bool world) {
    auto get = [t, axis, world] {
        Vector3 p = world ? t->position() : t->localPosition();
        return TweenValue(Component(p, axis));
    };
    // Reads the whole position again on each call and replaces one axis, so an x tween and a y
    // tween can run on one transform together. Keeping the position from the start would undo the
    // other's work.
    auto set = [t, axis, world](const TweenValue& v) {
        Vector3 p = world ? t->position() : t->localPosition();
        Component(p, axis) = v.v[0];
        world ? t->SetPosition(p) : t->SetLocalPosition(p);
    };
    return Targeted(TweenManager::To(get, set, to, duration), t, snapping);
}

// Same read-and-replace as PositionAxis, on the local scale, so tweens of different axes do not
// disturb each other.
Tweener* ScaleAxis(Transform* t, int axis, float to, float duration) {
    auto get = [t, axis] {
        Vector3 s = t->localScale();
        return TweenValue(Component(s, axis));
    };
    auto set = [t, axis](const TweenValue& v) {
        Vector3 s = t->localScale();
        Component(s, axis) = v.v[0];
        t->SetLocalScale(s);
    };
    return Targeted(TweenManager::To(get, set, to, duration), t);
}

// A property as a getter and a setter of the transform's own functions. The function objects
// capture only the transform, so they fit the function wrapper's own storage (no allocation).
struct TransformProperty {
    Tweener::Getter (*getter)(Transform*);
    Tweener::Setter (*setter)(Transform*);
};
// Get and Set are template arguments, not captures: the accessors are fixed at compile time and
// the inner lambdas hold just t. The outer lambdas capture nothing, which is what lets them turn
// into function pointers.
template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3)>
constexpr TransformProperty Property() {
    return {[](Transform* t) -> Tweener::Getter { return [t] { return TweenValue((t->*Get)()); }; },
            [](Transform* t) -> Tweener::Setter { return [t](const TweenValue& v) { (t->*Set)(v.AsVector3()); }; }};
}
constexpr TransformProperty WORLD_POSITION = Property<&Transform::position, &Transform::SetPosition>();
constexpr TransformProperty LOCAL_POSITION = Property<&Transform::localPosition, &Transform::SetLocalPosition>();
constexpr TransformProperty LOCAL_SCALE = Property<&Transform::localScale, &Transform::SetLocalScale>();
// The angles are tweened as three separate numbers, not as a rotation, so going from 0 to 720 runs
// through the values between instead of ending where it began.
constexpr TransformProperty LOCAL_ANGLES = Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>();
constexpr TransformProperty WORLD_ANGLES = Property<&Transform::eulerAngles, &Transform::SetEulerAngles>();

Tweener::Getter Getter(Transform* t, TransformProperty p) { return p.getter(t); }
Tweener::Setter Setter(Transform* t, TransformProperty p) { return p.setter(t); }

// Writes all three axes at every step, so two such tweens on one property overwrite each other,
// and the one updated later wins.
Tweener* Vector(Transform* t, TransformProperty p, Vector3 to, float duration, bool snapping = false) {
    return Targeted(TweenManager::To(Getter(t, p), Setter(t, p), to, duration, TweenValueKind::Vector3), t, snapping);
}

Vector3 PositionOf(const Transform* t, bool world) { return world ? t->position() : t->localPosition(); }
void SetPositionOf(Transform* t, bool world, Vector3 p) { world ? t->SetPosition(p) : t->SetLocalPosition(p); }
// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vector3 Rounded(Vector3 p, bool snapping) {
    return snapping ? Vector3(std::round(p.x), std::round(p.y), std::round(p.z)) : p;
}

// A path tween moves a fraction 0..1 along a path built from the position at its start.
Tweener* PathTween(Transform* t, std::vector<Vector3> waypoints, float duration, PathType type, int resolution,
                   bool world) {
    // Shared by the getter, which fills path, and the setter, which reads it; copies of the
    // function objects keep pointing at the same state.
    struct State {
        std::vector<Vector3> waypoints;
        TweenPath path;
    };
    auto state = std::make_shared<State>(State{std::move(waypoints), {}});
    // Has a side effect: it rebuilds the path from where the transform stands now. It must run
    // before the setter, as an empty TweenPath gives the zero vector for every fraction.
    auto get = [t, world, state, type, resolution] {
        state->path = TweenPath(PositionOf(t, world), state->waypoints, type, resolution);
        return TweenValue(0.0f);
    };
    // A fraction under 0 or over 1, from an overshooting ease, is passed on as it is; PointAt
    // continues the path in a straight line.
    auto set = [t, world, state](const TweenValue& v) { SetPositionOf(t, world, state->path.PointAt(v.v[0])); };
    return Targeted(TweenManager::To(get, set, 1.0f, duration), t);
}

// A jump moves a fraction 0..1: the straight way from the start to the end plus, per hop, a
// parabola of the jump's height.
Tweener* JumpTween(Transform* t, Vector3 to, float power, int jumps, float duration, bool snapping, bool world) {
    auto start = std::make_shared<Vector3>();
    // With 0 jumps the hop below would stay at 0 and the jump would be a plain move.
    jumps = std::max(1, jumps);
    auto get = [t, world, start] {
        *start = PositionOf(t, world);
        return TweenValue(0.0f);
    };
    auto set = [t, world, start, to, power, jumps, snapping](const TweenValue& v) {
        const float k = v.v[0];
        // How much of the current hop is done, from 0 up to 1. With 2 jumps, k = 0.25 gives 0.5,
        // and k = 0.5 starts the second hop at 0.
        const float hop = k * float(jumps) - std::floor(k * float(jumps));
        Vector3 p = Vector3::LerpUnclamped(*start, to, k);
        // 4 * hop * (1 - hop) peaks at 1 in mid-hop, so power is the height: power 3 adds 3 at hop
        // 0.5 and 2.25 at hop 0.25. Outside 0..1 no height is added, so an overshoot stays on the
        // straight line.
        if (k > 0 && k < 1) p.y += power * 4 * hop * (1 - hop);
        SetPositionOf(t, world, Rounded(p, snapping));
    };
    // Snapping is not passed on: the tweened number is a fraction, and the setter already rounds
    // the position.
    return Targeted(TweenManager::To(get, set, 1.0f, duration), t);
}

// A blendable move applies the change of its own value since the last frame, so moves add up.
Tweener* BlendableMove(Transform* t, Vector3 by, float duration, bool snapping, bool world) {
    // The offset already added to the transform. It starts again from zero whenever the getter
    // runs.
    auto applied = std::make_shared<Vector3>();
    auto get = [applied] {
        *applied = Vector3();
        return TweenValue(Vector3());
    };
    // Example: by is (4, 0, 0); if 1.5 is applied and the value is now 2, x grows by 0.5. Going
    // back from 2 to 0 takes 2 off again. The position is read fresh, so what others added to it
    // is kept.
    auto set = [t, world, applied, snapping](const TweenValue& v) {
        // Rounds the running total, not the step: steps of 0.3 would each round to 0 and the
        // transform would not move.
        const Vector3 now = Rounded(v.AsVector3(), snapping);
        SetPositionOf(t, world, PositionOf(t, world) + (now - *applied));
        *applied = now;
    };
    return Targeted(TweenManager::To(get, set, by, duration, TweenValueKind::Vector3), t);
}

}  // namespace

// The last argument picks the space, true for world and false for local. The position at the start
// becomes the path's first point, so the waypoints need not include it.
Tweener* TweenShortcuts::DOPath(Transform* t, std::vector<Vector3> waypoints, float duration, PathType type,
                                int resolution) {
    return Present(t, "DOPath") ? PathTween(t, std::move(waypoints), duration, type, resolution, true) : nullptr;
}
Tweener* TweenShortcuts::DOLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration, PathType type,
                                     int resolution) {
    return Present(t, "DOLocalPath") ? PathTween(t, std::move(waypoints), duration, type, resolution, false) : nullptr;
}
// The hops add to y whatever the direction of the jump; here that is the world's y, in DOLocalJump
// the local one.
Tweener* TweenShortcuts::DOJump(Transform* t, Vector3 to, float power, int jumps, float duration, bool snapping) {
    return Present(t, "DOJump") ? JumpTween(t, to, power, jumps, duration, snapping, true) : nullptr;
}
Tweener* TweenShortcuts::DOLocalJump(Transform* t, Vector3 to, float power, int jumps, float duration, bool snapping) {
    return Present(t, "DOLocalJump") ? JumpTween(t, to, power, jumps, duration, snapping, false) : nullptr;
}
Tweener* TweenShortcuts::DOBlendableMoveBy(Transform* t, Vector3 by, float duration, bool snapping) {
    return Present(t, "DOBlendableMoveBy") ? BlendableMove(t, by, duration, snapping, true) : nullptr;
}
Tweener* TweenShortcuts::DOBlendableLocalMoveBy(Transform* t, Vector3 by, float duration, bool snapping) {
    return Present(t, "DOBlendableLocalMoveBy") ? BlendableMove(t, by, duration, snapping, false) : nullptr;
}

Tweener* TweenShortcuts::DOMove(Transform* t, Vector3 to, float duration, bool snapping) {
    return Present(t, "DOMove") ? Vector(t, WORLD_POSITION, to, duration, snapping) : nullptr;
}
Tweener* TweenShortcuts::DOMoveX(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOMoveX") ? PositionAxis(t, 0, to, duration, snapping, true) : nullptr;
}
Tweener* TweenShortcuts::DOMoveY(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOMoveY") ? PositionAxis(t, 1, to, duration, snapping, true) : nullptr;
}
Tweener* TweenShortcuts::DOMoveZ(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOMoveZ") ? PositionAxis(t, 2, to, duration, snapping, true) : nullptr;
}
Tweener* TweenShortcuts::DOLocalMove(Transform* t, Vector3 to, float duration, bool snapping) {
    return Present(t, "DOLocalMove") ? Vector(t, LOCAL_POSITION, to, duration, snapping) : nullptr;
}
Tweener* TweenShortcuts::DOLocalMoveX(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOLocalMoveX") ? PositionAxis(t, 0, to, duration, snapping, false) : nullptr;
}
Tweener* TweenShortcuts::DOLocalMoveY(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOLocalMoveY") ? PositionAxis(t, 1, to, duration, snapping, false) : nullptr;
}
Tweener* TweenShortcuts::DOLocalMoveZ(Transform* t, float to, float duration, bool snapping) {
    return Present(t, "DOLocalMoveZ") ? PositionAxis(t, 2, to, duration, snapping, false) : nullptr;
}
// The mode picks what is interpolated. FastBeyond360 runs the Euler angles as numbers, so turns of
// more than 360 degrees are kept. Other modes go through a quaternion, where (0, 360, 0) is the
// same rotation as (0, 0, 0) and full turns vanish.
Tweener* TweenShortcuts::DORotate(Transform* t, Vector3 angles, float duration, RotateMode mode) {
    if (!Present(t, "DORotate")) return nullptr;
    if (mode == RotateMode::FastBeyond360) return Vector(t, WORLD_ANGLES, angles, duration);
    return DORotateQuaternion(t, Quaternion::Euler(angles), duration);
}
Tweener* TweenShortcuts::DOLocalRotate(Transform* t, Vector3 angles, float duration, RotateMode mode) {
    if (!Present(t, "DOLocalRotate")) return nullptr;
    if (mode == RotateMode::FastBeyond360) return Vector(t, LOCAL_ANGLES, angles, duration);
    return DOLocalRotateQuaternion(t, Quaternion::Euler(angles), duration);
}
// Getter, end value, kind and setter have to agree on the quaternion form; the kind falls back to
// Float when left out.
Tweener* TweenShortcuts::DORotateQuaternion(Transform* t, Quaternion to, float duration) {
    if (!Present(t, "DORotateQuaternion")) return nullptr;
    return Targeted(TweenManager::To([t] { return TweenValue(t->rotation()); },
                                     [t](const TweenValue& v) { t->SetRotation(v.AsQuaternion()); }, to, duration,
                                     TweenValueKind::Quaternion),
                    t);
}
Tweener* TweenShortcuts::DOLocalRotateQuaternion(Transform* t, Quaternion to, float duration) {
    if (!Present(t, "DOLocalRotateQuaternion")) return nullptr;
    return Targeted(TweenManager::To([t] { return TweenValue(t->localRotation()); },
                                     [t](const TweenValue& v) { t->SetLocalRotation(v.AsQuaternion()); }, to, duration,
                                     TweenValueKind::Quaternion),
                    t);
}
Tweener* TweenShortcuts::DOScale(Transform* t, Vector3 to, float duration) {
    return Present(t, "DOScale") ? Vector(t, LOCAL_SCALE, to, duration) : nullptr;
}
// Makes no check of its own: the vector form does, and it warns under the same name.
Tweener* TweenShortcuts::DOScale(Transform* t, float to, float duration) {
    return DOScale(t, Vector3(to, to, to), duration);
}
Tweener* TweenShortcuts::DOScaleX(Transform* t, float to, float duration) {
    return Present(t, "DOScaleX") ? ScaleAxis(t, 0, to, duration) : nullptr;
}
Tweener* TweenShortcuts::DOScaleY(Transform* t, float to, float duration) {
    return Present(t, "DOScaleY") ? ScaleAxis(t, 1, to, duration) : nullptr;
}
Tweener* TweenShortcuts::DOScaleZ(Transform* t, float to, float duration) {
    return Present(t, "DOScaleZ") ? ScaleAxis(t, 2, to, duration) : nullptr;
}

// punch is a direction, not a goal, and it applies to the local position, so it is relative to the
// parent.
Tweener* TweenShortcuts::DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!Present(t, "DOPunchPosition")) return nullptr;
    return Targeted(
        TweenManager::Punch(Getter(t, LOCAL_POSITION), Setter(t, LOCAL_POSITION), punch, duration, vibrato, elasticity),
        t);
}
Tweener* TweenShortcuts::DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!Present(t, "DOPunchScale")) return nullptr;
    return Targeted(
        TweenManager::Punch(Getter(t, LOCAL_SCALE), Setter(t, LOCAL_SCALE), punch, duration, vibrato, elasticity), t);
}
Tweener* TweenShortcuts::DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!Present(t, "DOPunchRotation")) return nullptr;
    return Targeted(
        TweenManager::Punch(Getter(t, LOCAL_ANGLES), Setter(t, LOCAL_ANGLES), punch, duration, vibrato, elasticity), t);
}
// Duration comes before strength here, while TweenManager::Shake takes strength first; mind the
// order when changing either.
Tweener* TweenShortcuts::DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    if (!Present(t, "DOShakePosition")) return nullptr;
    return Targeted(
        TweenManager::Shake(Getter(t, LOCAL_POSITION), Setter(t, LOCAL_POSITION), strength, duration, vibrato, fadeOut),
        t);
}
// Each step writes all the local angles, so a rotation tween on the same transform competes with
// it.
Tweener* TweenShortcuts::DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    if (!Present(t, "DOShakeRotation")) return nullptr;
    return Targeted(
        TweenManager::Shake(Getter(t, LOCAL_ANGLES), Setter(t, LOCAL_ANGLES), strength, duration, vibrato, fadeOut), t);
}
Tweener* TweenShortcuts::DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, bool fadeOut) {
    if (!Present(t, "DOShakeScale")) return nullptr;
    return Targeted(
        TweenManager::Shake(Getter(t, LOCAL_SCALE), Setter(t, LOCAL_SCALE), strength, duration, vibrato, fadeOut), t);
}

// Covers the whole colour, alpha included, so it competes with a DOFade on the same graphic.
Tweener* TweenShortcuts::DOColor(Graphic* g, Color to, float duration) {
    if (!Present(g, "DOColor")) return nullptr;
    return Targeted(
        TweenManager::To([g] { return TweenValue(g->color()); }, [g](const TweenValue& v) { g->SetColor(v.AsColor()); },
                         to, duration, TweenValueKind::Color),
        g);
}
Tweener* TweenShortcuts::DOFade(Graphic* g, float alpha, float duration) {
    if (!Present(g, "DOFade")) return nullptr;
    return Targeted(TweenManager::To([g] { return TweenValue(g->color().a); },
                                     [g](const TweenValue& v) {
                                         // Takes the present colour and swaps just its alpha, so a
                                         // colour changed elsewhere during the fade is kept.
                                         Color c = g->color();
                                         c.a = v.v[0];
                                         g->SetColor(c);
                                     },
                                     alpha, duration),
                    g);
}
Tweener* TweenShortcuts::DOFade(CanvasGroup* g, float alpha, float duration) {
    if (!Present(g, "DOFade")) return nullptr;
    return Targeted(TweenManager::To([g] { return TweenValue(g->alpha()); },
                                     [g](const TweenValue& v) { g->SetAlpha(v.v[0]); }, alpha, duration),
                    g);
}
// There is no clamp at this level: an overshooting ease hands SetFillAmount values past the goal.
Tweener* TweenShortcuts::DOFillAmount(Image* image, float to, float duration) {
    if (!Present(image, "DOFillAmount")) return nullptr;
    return Targeted(TweenManager::To([image] { return TweenValue(image->fillAmount()); },
                                     [image](const TweenValue& v) { image->SetFillAmount(v.v[0]); }, to, duration),
                    image);
}

Tweener* TweenShortcuts::DOAnchorPos(RectTransform* rt, Vector2 to, float duration, bool snapping) {
    if (!Present(rt, "DOAnchorPos")) return nullptr;
    return Targeted(TweenManager::To([rt] { return TweenValue(rt->anchoredPosition()); },
                                     [rt](const TweenValue& v) { rt->SetAnchoredPosition(v.AsVector2()); }, to,
                                     duration, TweenValueKind::Vector2),
                    rt, snapping);
}
Tweener* TweenShortcuts::DOAnchorPosX(RectTransform* rt, float to, float duration, bool snapping) {
    if (!Present(rt, "DOAnchorPosX")) return nullptr;
    return Targeted(TweenManager::To([rt] { return TweenValue(rt->anchoredPosition().x); },
                                     [rt](const TweenValue& v) {
                                         // Reads y anew at each step, so an x tween and a y tween
                                         // can run side by side.
                                         rt->SetAnchoredPosition({v.v[0], rt->anchoredPosition().y});
                                     },
                                     to, duration),
                    rt, snapping);
}
Tweener* TweenShortcuts::DOAnchorPosY(RectTransform* rt, float to, float duration, bool snapping) {
    if (!Present(rt, "DOAnchorPosY")) return nullptr;
    return Targeted(TweenManager::To([rt] { return TweenValue(rt->anchoredPosition().y); },
                                     [rt](const TweenValue& v) {
                                         rt->SetAnchoredPosition({rt->anchoredPosition().x, v.v[0]});
                                     },
                                     to, duration),
                    rt, snapping);
}
Tweener* TweenShortcuts::DOSizeDelta(RectTransform* rt, Vector2 to, float duration, bool snapping) {
    if (!Present(rt, "DOSizeDelta")) return nullptr;
    return Targeted(TweenManager::To([rt] { return TweenValue(rt->sizeDelta()); },
                                     [rt](const TweenValue& v) { rt->SetSizeDelta(v.AsVector2()); }, to, duration,
                                     TweenValueKind::Vector2),
                    rt, snapping);
}

// Text has its own getter and setter types, so this picks the text form of To, which also sets a
// linear ease. Text has no use for snapping, so SetTarget is called directly instead of Targeted.
Tweener* TweenShortcuts::DOText(Text* text, std::string to, float duration) {
    if (!Present(text, "DOText")) return nullptr;
    Tweener* t = TweenManager::To([text] { return text->text(); }, [text](const std::string& s) { text->SetText(s); },
                                  std::move(to), duration);
    t->SetTarget(text);
    return t;
}
// There is no getter, because the shown text is not read back as a number; From supplies the start
// instead.
Tweener* TweenShortcuts::DOCounter(Text* text, int from, int to, float duration) {
    if (!Present(text, "DOCounter")) return nullptr;
    // Both ends pass through float, which holds every whole number exactly up to 16,777,216.
    // std::lround shows the nearest whole number at each step, so 41.6 appears as 42.
    Tweener* t = TweenManager::To(
        nullptr,
        [text](const TweenValue& v) { text->SetText(std::to_string(static_cast<long long>(std::lround(v.v[0])))); },
        float(to), duration);
    t->From(TweenValue(float(from)), true);
    t->SetTarget(text);
    return t;
}

// Every step goes through SetValue, so whatever the slider does on a change of value happens
// during the tween, not just at its end.
Tweener* TweenShortcuts::DOValue(Slider* slider, float to, float duration, bool snapping) {
    if (!Present(slider, "DOValue")) return nullptr;
    return Targeted(TweenManager::To([slider] { return TweenValue(slider->value()); },
                                     [slider](const TweenValue& v) { slider->SetValue(v.v[0]); }, to, duration),
                    slider, snapping);
}
Tweener* TweenShortcuts::DOFade(AudioSource* source, float volume, float duration) {
    if (!Present(source, "DOFade")) return nullptr;
    return Targeted(TweenManager::To([source] { return TweenValue(source->volume()); },
                                     [source](const TweenValue& v) { source->SetVolume(v.v[0]); }, volume, duration),
                    source);
}

}  // namespace engine
