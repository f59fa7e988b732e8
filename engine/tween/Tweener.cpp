/*
 * Moves up to four floats, or reveals a text, from a start to an end and hands each result to a
 * setter. Startup fixes start, end and their difference from the target's current value; Apply
 * then turns a position and loop number into an eased fraction, which ValueAt or TextAt turns into
 * the value to set. Startup must have succeeded before Apply, which calls the setter without
 * checking it. For punches and shakes end_ is a strength, and MotionOffset gives an offset around
 * start_.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Code point boundaries of UTF-8 text, so a text tween never cuts a character in half.
std::size_t CodePointCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// Stops at the lead byte after `count` characters, so continuation bytes stay with their
// character: two characters of "aéb" are 3 bytes. A count past the end gives the whole size.
std::size_t BytesOfCodePoints(std::string_view s, std::size_t count) {
    std::size_t i = 0, seen = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
    }
    return i;
}

// A repeatable pseudo-random number in -1..1 for (seed, index).
float Noise(std::uint32_t seed, std::uint32_t index) {
    std::uint32_t x = seed * 0x9E3779B1u ^ (index + 0x7F4A7C15u) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // The low 24 bits fit a float exactly, so 0 maps to -1 and 0xFFFFFF to 1.
    return static_cast<float>(x & 0xFFFFFF) / float(0xFFFFFF) * 2 - 1;
}

TweenValue Slerp(const TweenValue& a, TweenValue b, float t) {
    float dot = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
    // q and -q are the same rotation; flipping the copy of b takes the shorter arc.
    if (dot < 0) {
        for (float& c : b.v) c = -c;
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    // Nearly equal rotations keep the linear weights, as sin(theta) would be close to zero in the
    // division; normalising below corrects the length.
    if (dot < 0.9995f) {
        const float theta = std::acos(std::min(dot, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    TweenValue out;
    float len = 0;
    for (int i = 0; i < 4; ++i) {
        out.v[i] = a.v[i] * wa + b.v[i] * wb;
        len += out.v[i] * out.v[i];
    }
    len = std::sqrt(len);
    if (len > 0)
        for (float& c : out.v) c /= len;
    return out;
}

}  // namespace

Tweener::TextParts& Tweener::Text() {
    if (!text_) text_ = std::make_unique<TextParts>();
    return *text_;
}

Tweener* Tweener::From(bool isRelative) {
    if (startupDone_) return this;
    fromMode_ = true;
    // Startup must see fromMode_ and fromRelative_ already set, since it uses them to exchange
    // start and end.
    fromRelative_ = isRelative;
    // The target shows the from value at once, as it would while the delay runs.
    if (Startup()) {
        startupDone_ = true;
        Apply(0, 0, 0, 0);
    }
    return this;
}

Tweener* Tweener::From(const TweenValue& from, bool setImmediately) {
    if (startupDone_) return this;
    explicitStart_ = true;
    start_ = from;
    if (setImmediately && setter_) setter_(from);
    return this;
}

Tweener* Tweener::SetSnapping(bool snapping) {
    snapping_ = snapping;
    return this;
}

// Before startup only the end is stored, as Startup derives the rest. Afterwards change_ must
// follow, because ValueAt works from start_ and change_. Without snapStartValue the value can
// jump: halfway from 0 to 10, a new end of 20 moves it from 5 to 10.
void Tweener::ChangeEndValue(const TweenValue& end, bool snapStartValue) {
    end_ = end;
    if (!startupDone_) return;
    if (snapStartValue && getter_) start_ = getter_();
    for (int i = 0; i < 4; ++i) change_.v[i] = end_.v[i] - start_.v[i];
}

void Tweener::Reset() {
    Tween::Reset();
    kind_ = TweenValueKind::Float;
    motion_ = Motion::Plain;
    getter_ = nullptr;
    setter_ = nullptr;
    // The allocation is kept for reuse, but the callbacks are dropped along with whatever they
    // captured.
    if (text_) {
        text_->getter = nullptr;
        text_->setter = nullptr;
        text_->start.clear();
        text_->end.clear();
    }
    start_ = end_ = change_ = TweenValue{};
    fromMode_ = fromRelative_ = explicitStart_ = snapping_ = false;
    vibrato_ = 10;
    elasticity_ = 1;
    fadeOut_ = true;
}

// The distance that a speed is divided into: characters for text, the largest channel change for
// colours, degrees for quaternions, otherwise the vector's length.
float Tweener::ChangeLength() const {
    if (kind_ == TweenValueKind::Text) return static_cast<float>(CodePointCount(text_->end));
    if (kind_ == TweenValueKind::Color) {
        float most = 0;
        for (float c : change_.v) most = std::max(most, std::fabs(c));
        return most;
    }
    if (kind_ == TweenValueKind::Quaternion) {
        float dot = 0;
        for (int i = 0; i < 4; ++i) dot += start_.v[i] * end_.v[i];
        // The dot product is the cosine of half the angle, hence the 2: 0.7071 gives 90 degrees.
        // fabs picks the shorter way, and min keeps rounding from pushing acos out of its domain.
        return 2 * std::acos(std::min(std::fabs(dot), 1.0f)) * 180 / std::numbers::pi_v<float>;
    }
    float sum = 0;
    for (int i = 0; i < ComponentCount(kind_); ++i) sum += change_.v[i] * change_.v[i];
    return std::sqrt(sum);
}

bool Tweener::Startup() {
    if (kind_ == TweenValueKind::Text) {
        if (!text_ || !text_->setter) return false;
        if (!explicitStart_) text_->start = text_->getter ? text_->getter() : std::string();
        if (fromMode_) std::swap(text_->start, text_->end);
    } else {
        if (!setter_) return false;
        const TweenValue current = getter_ ? getter_() : TweenValue{};
        if (motion_ != Motion::Plain) {
            start_ = current;  // end_ holds the punch or shake strength
        } else if (fromMode_) {
            // The given end becomes the start and the current value the end. With a current value
            // of 10 and a given 3, it runs from 3 to 10, or from 13 to 10 if relative.
            TweenValue from = end_;
            if (fromRelative_)
                for (int i = 0; i < 4; ++i) from.v[i] += current.v[i];
            start_ = from;
            end_ = current;
        } else {
            if (!explicitStart_) start_ = current;
            // end_ becomes absolute in place, so running this twice would add the start twice.
            if (relative_)
                for (int i = 0; i < 4; ++i) end_.v[i] += start_.v[i];
        }
        for (int i = 0; i < 4; ++i) change_.v[i] = end_.v[i] - start_.v[i];
    }
    // Until here duration_ holds units per second; a change of 10 at speed 5 becomes 2 seconds.
    // This needs change_ and the swapped texts, so it comes last. Punches and shakes keep the
    // number as seconds.
    if (speedBased_) {
        const float speed = duration_;
        duration_ = speed > 0 ? ChangeLength() / speed : 0;
        if (motion_ != Motion::Plain) duration_ = speed;
    }
    return true;
}

std::string Tweener::TextAt(float eased) const {
    const std::string& endText = text_->end;
    const std::string& startText = text_->start;
    const std::size_t total = CodePointCount(endText);
    // Clamped because an ease may overshoot 0..1. Going from "abcd" to "Hello" at 0.5, 2.5 rounds
    // to 3 and the text is "Held".
    const auto shown = static_cast<std::size_t>(std::clamp(std::round(eased * float(total)), 0.0f, float(total)));
    std::string out = endText.substr(0, BytesOfCodePoints(endText, shown));
    // What is left of the start text shows after the revealed part.
    if (CodePointCount(startText) > shown) out += startText.substr(BytesOfCodePoints(startText, shown));
    return out;
}

TweenValue Tweener::MotionOffset(float t) const {
    TweenValue out;
    if (motion_ == Motion::Punch) {
        // Makes vibrato_ half swings to alternate sides, shrinking to zero at t = 1. Elasticity
        // scales only the backward ones, so 0 leaves just the forward swings.
        const float swing = std::sin(std::numbers::pi_v<float> * float(vibrato_) * t) * (1 - t);
        const float k = swing < 0 ? swing * elasticity_ : swing;
        for (int i = 0; i < 4; ++i) out.v[i] = end_.v[i] * k;
        return out;
    }
    // Shake: straight lines between random points, vibrato per second, zero at both ends.
    const int points = std::max(1, static_cast<int>(std::round(float(vibrato_) * std::max(duration_, 0.0f))));
    const float at = t * float(points);
    // At t = 1 this stays on the last segment with u = 1, which lands on the zero end point. With
    // 5 points, t = 0.5 lies halfway between points 2 and 3.
    const int k = std::min(static_cast<int>(at), points - 1);
    const float u = at - float(k);
    auto point = [&](int index, int axis) {
        if (index <= 0 || index >= points) return 0.0f;
        const float fade = fadeOut_ ? 1 - float(index) / float(points) : 1;
        // Four indices per point give each axis its own noise, and the fixed seed makes a point
        // the same on every frame.
        return Noise(seed_, std::uint32_t(index * 4 + axis)) * end_.v[axis] * fade;
    };
    for (int axis = 0; axis < 4; ++axis) out.v[axis] = point(k, axis) * (1 - u) + point(k + 1, axis) * u;
    return out;
}

TweenValue Tweener::ValueAt(float eased, int loop) const {
    TweenValue out;
    if (motion_ != Motion::Plain) {
        const TweenValue offset = MotionOffset(eased);
        for (int i = 0; i < 4; ++i) out.v[i] = start_.v[i] + offset.v[i];
        return out;
    }
    if (kind_ == TweenValueKind::Quaternion) return Slerp(start_, end_, eased);
    // Each incremental loop starts where the last ended: with a change of 10, loop 2 at 0.5 is 25
    // past the start.
    const float base = loopType_ == LoopType::Incremental ? float(loop) : 0.0f;
    for (int i = 0; i < 4; ++i) out.v[i] = start_.v[i] + change_.v[i] * (base + eased);
    if (snapping_)
        for (float& c : out.v) c = std::round(c);
    return out;
}

void Tweener::Apply(float position, int loop, float, float) {
    if (TargetLost()) return;  // in a sequence, which carries on without it
    float t = duration_ > 0 ? position / duration_ : 1;
    // Mirrored before easing, so the way back retraces the same curve: 0.2 on an odd loop eases as
    // 0.8.
    if (loopType_ == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    const float eased = customEase_ ? extras_->easeCurve.Evaluate(t) : EaseValue(ease_, t, overshoot_, period_);
    if (kind_ == TweenValueKind::Text) {
        text_->setter(TextAt(eased));
        return;
    }
    setter_(ValueAt(eased, loop));
}

}  // namespace engine
