#pragma once
// engine::TweenShortcuts: tweens of engine objects' properties, each with the object as its
// target (so killing by target and safe mode reach it). Rotations take the shortest way to the
// end rotation (Euler angles in degrees, or a quaternion); punch and shake of rotations add to
// the Euler angles. Punch and shake move around the current value and end on it. Every shortcut returns the new
// tweener, already playing; a null object gives null (and a logged warning).
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/Tweener.h"

namespace engine {

class AudioSource;
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Slider;
class Text;
class Transform;

// Fast turns the shortest way (at most 180 degrees per axis); FastBeyond360 moves the Euler
// angles themselves, so 0 to 720 turns twice.
enum class RotateMode { Fast = 0, FastBeyond360 = 1 };

class TweenShortcuts {
public:
    // Transform.
    static Tweener* DOMove(Transform* t, Vector3 to, float duration, bool snapping = false);
    static Tweener* DOMoveX(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DOMoveY(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DOMoveZ(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DOLocalMove(Transform* t, Vector3 to, float duration, bool snapping = false);
    static Tweener* DOLocalMoveX(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DOLocalMoveY(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DOLocalMoveZ(Transform* t, float to, float duration, bool snapping = false);
    static Tweener* DORotate(Transform* t, Vector3 eulerAngles, float duration, RotateMode mode = RotateMode::Fast);
    static Tweener* DOLocalRotate(Transform* t, Vector3 eulerAngles, float duration,
                                  RotateMode mode = RotateMode::Fast);
    static Tweener* DORotateQuaternion(Transform* t, Quaternion to, float duration);
    static Tweener* DOLocalRotateQuaternion(Transform* t, Quaternion to, float duration);
    static Tweener* DOScale(Transform* t, Vector3 to, float duration);
    static Tweener* DOScale(Transform* t, float to, float duration);
    static Tweener* DOScaleX(Transform* t, float to, float duration);
    static Tweener* DOScaleY(Transform* t, float to, float duration);
    static Tweener* DOScaleZ(Transform* t, float to, float duration);
    static Tweener* DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                    float elasticity = 1);
    static Tweener* DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tweener* DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                                    float elasticity = 1);
    static Tweener* DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                                    bool fadeOut = true);
    static Tweener* DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                                    bool fadeOut = true);
    static Tweener* DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10, bool fadeOut = true);

    // Paths: from the position at the start through the waypoints, at an even speed along the
    // path (the tween's ease moves along its length).
    static Tweener* DOPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::Linear, int resolution = 10);
    static Tweener* DOLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                                PathType type = PathType::Linear, int resolution = 10);
    // Jumps: towards the end position with `numJumps` hops of `jumpPower` up (each a parabola
    // along Y), landing on the end.
    static Tweener* DOJump(Transform* t, Vector3 to, float jumpPower, int numJumps, float duration,
                           bool snapping = false);
    static Tweener* DOLocalJump(Transform* t, Vector3 to, float jumpPower, int numJumps, float duration,
                                bool snapping = false);
    // A move by an offset that adds to the other blendable moves running on the transform (and
    // to direct changes of its position) instead of overwriting them.
    static Tweener* DOBlendableMoveBy(Transform* t, Vector3 by, float duration, bool snapping = false);
    static Tweener* DOBlendableLocalMoveBy(Transform* t, Vector3 by, float duration, bool snapping = false);

    // Graphics (images, texts) and canvas groups.
    static Tweener* DOColor(Graphic* g, Color to, float duration);
    static Tweener* DOFade(Graphic* g, float alpha, float duration);
    static Tweener* DOFade(CanvasGroup* g, float alpha, float duration);
    static Tweener* DOFillAmount(Image* image, float to, float duration);

    // Rectangle transforms.
    static Tweener* DOAnchorPos(RectTransform* rt, Vector2 to, float duration, bool snapping = false);
    static Tweener* DOAnchorPosX(RectTransform* rt, float to, float duration, bool snapping = false);
    static Tweener* DOAnchorPosY(RectTransform* rt, float to, float duration, bool snapping = false);
    static Tweener* DOSizeDelta(RectTransform* rt, Vector2 to, float duration, bool snapping = false);

    // Texts: reveal a text; count whole numbers from one value to another ("0" ... "100").
    static Tweener* DOText(Text* text, std::string to, float duration);
    static Tweener* DOCounter(Text* text, int from, int to, float duration);

    // A slider's value; an audio source's volume.
    static Tweener* DOValue(Slider* slider, float to, float duration, bool snapping = false);
    static Tweener* DOFade(AudioSource* source, float volume, float duration);
};

}  // namespace engine
