/*
 * Turns JSON into animation clips and back. Parse hands the parsed text to FromValue, which reads
 * each curve through ParseCurve and ParseKey and then the events; the small helpers check one
 * member each and put the reason in `error` when they return false. The first failure ends the
 * read and drops the half-built clip. Write stores tangents per key, so a 'tangents' mode comes
 * back as the tangents it produced.
 */
#include "engine/anim/AnimationClipFormat.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// These bound the size of a clip that is read. The messages in FromValue spell out 4096 and
// 100000, so they have to change together with these.
constexpr std::size_t MAX_KEYS = 100000;  // per clip, all curves together
constexpr std::size_t MAX_CURVES = 4096;
constexpr std::size_t MAX_EVENTS = 4096;

// Reads an optional number: a missing member gives the fallback and counts as success, while one
// of the wrong type fails instead of falling back. Only the two tangents in ParseKey pass
// infiniteAllowed.
bool Number(const Value& v, std::string_view key, float fallback, float& out, std::string& error,
            bool infiniteAllowed = false) {
    const Value* m = v.Find(key);
    if (!m) {
        out = fallback;
        return true;
    }
    // Infinite tangents (steps) are written as strings; nothing else may be infinite.
    if (infiniteAllowed && m->IsString() && (m->AsString() == "inf" || m->AsString() == "-inf")) {
        out = m->AsString() == "inf" ? INFINITY : -INFINITY;
        return true;
    }
    if (!m->IsNumber() || !std::isfinite(m->AsFloat())) {
        error = "'" + std::string(key) + "' is not a finite number";
        return false;
    }
    out = static_cast<float>(m->AsFloat());
    return true;
}

bool Text(const Value& v, std::string_view key, std::string& out, std::string& error) {
    const Value* m = v.Find(key);
    // A missing member leaves `out` as it was, so callers put the default there first.
    if (!m) return true;
    if (!m->IsString()) {
        error = "'" + std::string(key) + "' is not a text";
        return false;
    }
    out = m->AsString();
    return true;
}

bool Wrap(const Value& v, std::string_view key, WrapMode& out, std::string& error) {
    std::string name;
    if (!Text(v, key, name, error)) return false;
    if (name.empty()) return true;
    auto mode = ParseWrapMode(name);
    if (!mode) {
        error = "unknown wrap mode '" + name + "'";
        return false;
    }
    out = *mode;
    return true;
}

// Accepts a key in two forms. The short array is time, value, in and out tangent; the object form
// names its members and is the only one that can carry infinite tangents, weights and a weighted
// mode.
bool ParseKey(const Value& k, Keyframe& key, std::string& error) {
    if (k.IsArray()) {
        if (k.Size() < 2 || k.Size() > 4) {
            error = "a key array holds time, value and optionally the in and out tangents";
            return false;
        }
        float f[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < k.Size(); ++i) {
            if (!k.At(i).IsNumber() || !std::isfinite(k.At(i).AsFloat())) {
                error = "a key holds a value that is not a finite number";
                return false;
            }
            f[i] = static_cast<float>(k.At(i).AsFloat());
        }
        // A third number alone serves both sides: [1, 5, 2] is time 1, value 5 and tangent 2 in
        // and out, while [1, 5] leaves both tangents at 0.
        key = Keyframe(f[0], f[1], f[2], k.Size() == 4 ? f[3] : f[2]);
        return true;
    }
    if (!k.IsMap()) {
        error = "a key is neither an object nor an array";
        return false;
    }
    // Tested ahead of Number, which would quietly take 0 for a missing time or value.
    if (!k.Has("time") || !k.Has("value")) {
        error = "a key needs 'time' and 'value'";
        return false;
    }
    if (!Number(k, "time", 0, key.time, error) || !Number(k, "value", 0, key.value, error) ||
        !Number(k, "inTangent", 0, key.inTangent, error, true) ||
        !Number(k, "outTangent", 0, key.outTangent, error, true) ||
        !Number(k, "inWeight", Keyframe::DEFAULT_WEIGHT, key.inWeight, error) ||
        !Number(k, "outWeight", Keyframe::DEFAULT_WEIGHT, key.outWeight, error))
        return false;
    std::string weighted;
    if (!Text(k, "weightedMode", weighted, error)) return false;
    if (weighted == "In") key.weightedMode = WeightedMode::In;
    if (weighted == "Out") key.weightedMode = WeightedMode::Out;
    if (weighted == "Both") key.weightedMode = WeightedMode::Both;
    return true;
}

// Replaces the tangents the keys came with by ones worked out from neighbouring keys, so the curve
// must already be sorted by time.
void ApplyTangentMode(AnimationCurve& curve, std::string_view mode) {
    std::vector<Keyframe> keys = curve.keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto slope = [&](std::size_t a, std::size_t b) {
            const float dt = keys[b].time - keys[a].time;
            return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
        };
        if (mode == "linear") {
            // Each side takes the slope of its own span, which makes the spans straight. For keys
            // (0, 0), (1, 2), (3, 2) the middle key gets 2 in and 0 out; the outer sides of the
            // first and last key are 0.
            keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0;
            keys[i].outTangent = i + 1 < keys.size() ? slope(i, i + 1) : 0;
        } else if (mode == "constant") {
            // AnimationCurve::EvaluateSpan holds the left key's value when a facing tangent is
            // infinite, so this makes steps.
            keys[i].inTangent = keys[i].outTangent = INFINITY;
        }
    }
    curve.SetKeys(std::move(keys));
    if (mode == "smooth")
        for (int i = 0; i < curve.length(); ++i) curve.SmoothTangents(i, Keyframe::DEFAULT_WEIGHT);
}

Value KeyToValue(const Keyframe& k) {
    Value v = Value::MakeMap();
    // JSON has no infinity, so step tangents go out as the strings that Number takes back.
    auto number = [](float f) { return std::isinf(f) ? Value(f > 0 ? "inf" : "-inf") : Value(f); };
    v.Set("time", k.time);
    v.Set("value", k.value);
    v.Set("inTangent", number(k.inTangent));
    v.Set("outTangent", number(k.outTangent));
    if (k.weightedMode != WeightedMode::None) {
        // Indexed by the enum's value, so the order here has to follow WeightedMode.
        static const char* NAMES[] = {"None", "In", "Out", "Both"};
        v.Set("inWeight", k.inWeight);
        v.Set("outWeight", k.outWeight);
        v.Set("weightedMode", NAMES[static_cast<int>(k.weightedMode)]);
    }
    return v;
}

}  // namespace

// The keys are set before the modes are checked, so after a false return the curve may already be
// changed and should be dropped.
bool AnimationClipFormat::ParseCurve(const Value& doc, AnimationCurve& curve, std::string& error) {
    const Value* keys = doc.Find("keys");
    if (!keys || !keys->IsArray()) {
        error = "a curve needs a 'keys' array";
        return false;
    }
    if (keys->Size() > MAX_KEYS) {
        error = "a curve holds more keys than a clip may";
        return false;
    }
    std::vector<Keyframe> parsed;
    for (std::size_t i = 0; i < keys->Size(); ++i) {
        Keyframe k;
        if (!ParseKey(keys->At(i), k, error)) return false;
        parsed.push_back(k);
    }
    // SetKeys sorts by time, so the document may list keys in any order; ApplyTangentMode below
    // relies on that.
    curve.SetKeys(std::move(parsed));
    WrapMode pre = WrapMode::ClampForever, post = WrapMode::ClampForever;
    if (!Wrap(doc, "preWrapMode", pre, error) || !Wrap(doc, "postWrapMode", post, error)) return false;
    curve.SetPreWrapMode(pre);
    curve.SetPostWrapMode(post);
    std::string tangents;
    if (!Text(doc, "tangents", tangents, error)) return false;
    if (!tangents.empty() && tangents != "free" && tangents != "linear" && tangents != "constant" &&
        tangents != "smooth") {
        error = "unknown tangent mode '" + tangents + "'";
        return false;
    }
    if (!tangents.empty() && tangents != "free") ApplyTangentMode(curve, tangents);
    return true;
}

std::shared_ptr<AnimationClip> AnimationClipFormat::FromValue(std::string name, const Value& doc, std::string& error) {
    if (!doc.IsMap()) {
        error = "an animation clip is a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    // Read only to check its type; the clip keeps the name the caller passed.
    std::string clipName;
    if (!Text(doc, "name", clipName, error)) return nullptr;
    if (!Number(doc, "frameRate", 60, clip->frameRate, error) || !Wrap(doc, "wrapMode", clip->wrapMode, error))
        return nullptr;
    const Value* curves = doc.Find("curves");
    if (curves && (!curves->IsArray() || curves->Size() > MAX_CURVES)) {
        error = "'curves' is not an array of at most 4096 curves";
        return nullptr;
    }
    std::size_t totalKeys = 0;
    for (std::size_t i = 0; curves && i < curves->Size(); ++i) {
        const Value& c = curves->At(i);
        std::string path, type, property;
        AnimationCurve curve;
        if (!c.IsMap() || !Text(c, "path", path, error) || !Text(c, "type", type, error) ||
            !Text(c, "property", property, error) || !ParseCurve(c, curve, error)) {
            // An element that is not a map is the one failure that sets no reason, which is how it
            // is recognised here. Callers therefore have to hand in an empty `error`.
            if (error.empty()) error = "a curve is not a JSON object";
            error = "curve " + std::to_string(i) + ": " + error;
            return nullptr;
        }
        if (type.empty() || property.empty()) {
            error = "curve " + std::to_string(i) + ": needs 'type' and 'property'";
            return nullptr;
        }
        // ParseCurve caps one curve, this caps the sum: two curves of 60000 keys pass singly but
        // fail here at 120000. A curve that replaces an earlier one for the same property still
        // counts.
        totalKeys += static_cast<std::size_t>(curve.length());
        if (totalKeys > MAX_KEYS) {
            error = "the clip holds more than 100000 keys";
            return nullptr;
        }
        // A curve without keys is accepted too: it adds nothing and removes an earlier one for the
        // same property.
        clip->SetCurve(path, type, property, std::move(curve));
    }
    const Value* events = doc.Find("events");
    if (events && (!events->IsArray() || events->Size() > MAX_EVENTS)) {
        error = "'events' is not an array of at most 4096 events";
        return nullptr;
    }
    for (std::size_t i = 0; events && i < events->Size(); ++i) {
        const Value& e = events->At(i);
        AnimationEvent ev;
        float intParameter = 0;
        if (!e.IsMap() || !Number(e, "time", 0, ev.time, error) || !Text(e, "functionName", ev.functionName, error) ||
            !Text(e, "stringParameter", ev.stringParameter, error) ||
            !Number(e, "floatParameter", 0, ev.floatParameter, error) ||
            !Number(e, "intParameter", 0, intParameter, error) || std::isinf(ev.time)) {
            if (error.empty()) error = "an event is not a JSON object with a finite time";
            error = "event " + std::to_string(i) + ": " + error;
            return nullptr;
        }
        // Converting a float outside int's range is undefined, so it is clamped first. The upper
        // bound is the largest float below 2^31: 3e9 becomes 2147483520. Fractions are cut off
        // towards zero.
        ev.intParameter = static_cast<int>(std::clamp(intParameter, -2147483648.0f, 2147483520.0f));
        clip->AddEvent(std::move(ev));
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClipFormat::Parse(std::string name, std::string_view json, std::string& error) {
    Value doc;
    std::string parseError;
    if (!Value::ParseJson(json, doc, &parseError)) {
        error = "not JSON: " + parseError;
        return nullptr;
    }
    return FromValue(std::move(name), doc, error);
}

Value AnimationClipFormat::CurveToValue(const AnimationCurve& curve) {
    Value c = Value::MakeMap();
    Value keys = Value::MakeArray();
    for (const Keyframe& k : curve.keys()) keys.Push(KeyToValue(k));
    c.Set("keys", std::move(keys));
    c.Set("preWrapMode", WrapModeName(curve.preWrapMode()));
    c.Set("postWrapMode", WrapModeName(curve.postWrapMode()));
    return c;
}

std::string AnimationClipFormat::Write(const AnimationClip& clip) {
    Value doc = Value::MakeMap();
    doc.Set("frameRate", clip.frameRate);
    doc.Set("wrapMode", WrapModeName(clip.wrapMode));
    Value curves = Value::MakeArray();
    for (const CurveBinding& b : clip.curves()) {
        Value c = Value::MakeMap();
        c.Set("path", b.path);
        c.Set("type", b.type);
        c.Set("property", b.propertyName);
        Value curve = CurveToValue(b.curve);
        // The curve's members sit beside path, type and property, not in a map of their own,
        // because FromValue passes that same map to ParseCurve.
        c.Set("keys", curve.Get("keys"));
        c.Set("preWrapMode", curve.Get("preWrapMode"));
        c.Set("postWrapMode", curve.Get("postWrapMode"));
        curves.Push(std::move(c));
    }
    doc.Set("curves", std::move(curves));
    Value events = Value::MakeArray();
    for (const AnimationEvent& e : clip.events()) {
        Value v = Value::MakeMap();
        v.Set("time", e.time);
        v.Set("functionName", e.functionName);
        if (!e.stringParameter.empty()) v.Set("stringParameter", e.stringParameter);
        if (e.floatParameter != 0) v.Set("floatParameter", e.floatParameter);
        if (e.intParameter != 0) v.Set("intParameter", e.intParameter);
        events.Push(std::move(v));
    }
    doc.Set("events", std::move(events));
    return doc.ToJson(true);
}

}  // namespace engine
