/*
 * Converts meshes between their JSON form and the Mesh arrays. Reading runs from Parse or
 * FromField into FromValue, which fills a new mesh one member at a time through Each and a small
 * reader per entry, then hands it to Check for the rules that span several arrays. A failure at
 * any of these steps gives a null pointer and a reason in the error string, so a half-filled mesh
 * does not reach the caller. Writing goes through ToValue, which leaves out empty arrays just as
 * Each accepts absent ones.
 */
#include "engine/render/MeshFormat.h"

#include <cmath>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {

// Finite also as a float (1e39 is a finite double but not a float).
bool Finite(double v) { return std::isfinite(static_cast<float>(v)); }

// An array of numbers of exactly `n` entries.
bool Numbers(const Value& v, std::size_t n, float* out) {
    // A wrong length is refused before any element is read. A bad number further on can leave the
    // first entries of `out` already written, so callers use them only after a true result.
    if (!v.IsArray() || v.Size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v.At(i).IsNumber() || !Finite(v.At(i).AsFloat())) return false;
        out[i] = static_cast<float>(v.At(i).AsFloat());
    }
    return true;
}

// Each entry of the member `key` (an array, at most `limit` entries) through `read`.
template <class Read>
bool Each(const Value& doc, const char* key, std::size_t limit, std::string& error, Read read) {
    const Value* list = doc.Find(key);
    // An absent member counts as read and leaves its array empty; Check later decides whether the
    // other arrays can do without it.
    if (!list) return true;
    if (!list->IsArray()) {
        error = std::string("'") + key + "' is not an array";
        return false;
    }
    // Refused on the count alone, before the first entry is read, so an oversized list does not
    // grow the mesh's arrays first.
    if (list->Size() > limit) {
        error = std::string("'") + key + "' holds more than " + std::to_string(limit) + " entries";
        return false;
    }
    for (std::size_t i = 0; i < list->Size(); ++i)
        if (!read(list->At(i))) {
            error = std::string("'") + key + "' entry " + std::to_string(i) + " is not valid";
            return false;
        }
    return true;
}

// {"bones": [i, ...], "weights": [w, ...]} with up to four of each, or [i0, w0, i1, w1, ...].
bool ReadWeight(const Value& v, BoneWeight& w) {
    // Slots that `take` does not fill keep bone 0 at weight 0, which Check accepts even without
    // bind poses. For example, [3, 0.75, 7, 0.25] gives indices 3, 7, 0, 0 and weights 0.75, 0.25,
    // 0, 0.
    int index[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    std::size_t n = 0;
    auto take = [&](const Value& i, const Value& k) {
        if (!i.IsNumber() || !k.IsNumber() || !Finite(k.AsFloat())) return false;
        const double bone = i.AsFloat();
        // The range is tested before the cast, so the value fits an int; NaN is caught by the
        // floor comparison because it differs from itself. Whether the bone has a bind pose, and
        // the weight's sign, are left to Check.
        if (bone < 0 || bone >= double(MeshFormat::MAX_BONES) || bone != std::floor(bone)) return false;
        index[n] = static_cast<int>(bone);
        weight[n] = static_cast<float>(k.AsFloat());
        ++n;
        return true;
    };
    if (v.IsMap()) {
        const Value& bones = v.Get("bones");
        const Value& weights = v.Get("weights");
        // The limit of 4 also keeps `take` inside its two arrays, as it has no bound of its own.
        if (!bones.IsArray() || !weights.IsArray() || bones.Size() != weights.Size() || bones.Size() > 4) return false;
        for (std::size_t i = 0; i < bones.Size(); ++i)
            if (!take(bones.At(i), weights.At(i))) return false;
    } else if (v.IsArray()) {
        if (v.Size() % 2 != 0 || v.Size() > 8) return false;
        for (std::size_t i = 0; i < v.Size(); i += 2)
            if (!take(v.At(i), v.At(i + 1))) return false;
    } else {
        return false;
    }
    w = {index[0], index[1], index[2], index[3], weight[0], weight[1], weight[2], weight[3]};
    return true;
}

// 16 numbers, row by row (m00, m01, m02, m03, m10, ...), or {"inverseOf": {"position",
// "rotation" (Euler degrees), "scale"}}: the inverse of a bone's placement when it was bound.
bool ReadBindpose(const Value& v, Matrix4x4& out) {
    if (v.IsArray()) {
        float e[16];
        if (!Numbers(v, 16, e)) return false;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) out.m[col][row] = e[row * 4 + col];
        return true;
    }
    const Value* place = v.IsMap() ? v.Find("inverseOf") : nullptr;
    if (!place || !place->IsMap()) return false;
    // Parts left out mean no movement, no turn and unit scale.
    float p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    if (place->Has("position") && !Numbers(place->Get("position"), 3, p)) return false;
    if (place->Has("rotation") && !Numbers(place->Get("rotation"), 3, r)) return false;
    if (place->Has("scale") && !Numbers(place->Get("scale"), 3, s)) return false;
    out = Matrix4x4::TRS({p[0], p[1], p[2]}, Quaternion::Euler(r[0], r[1], r[2]), {s[0], s[1], s[2]}).inverse();
    // Finite inputs can still give an infinite or NaN inverse, for instance by overflow, so the
    // result is tested as well.
    for (const auto& column : out.m)
        for (float e : column)
            if (!std::isfinite(e)) return false;
    return true;
}

Value Floats(std::initializer_list<float> values) {
    Value a = Value::MakeArray();
    for (float f : values) a.Push(f);
    return a;
}

}  // namespace

// Holds the rules that need the whole mesh, and stops at the first one broken. The uv, colour and
// weight arrays may be empty, but otherwise must match the vertex count exactly.
std::string MeshFormat::Check(const Mesh& mesh) {
    const std::size_t n = mesh.vertices.size();
    if (n > MAX_VERTICES) return "more than " + std::to_string(MAX_VERTICES) + " vertices";
    if (mesh.triangles.size() > MAX_INDICES) return "more than " + std::to_string(MAX_INDICES) + " triangle indices";
    if (mesh.triangles.size() % 3 != 0) return "'triangles' is not a multiple of 3 indices";
    for (int i : mesh.triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= n) return "a triangle index is outside the vertices";
    if (!mesh.uv.empty() && mesh.uv.size() != n) return "'uv' does not have one entry per vertex";
    if (!mesh.colors.empty() && mesh.colors.size() != n) return "'colors' does not have one entry per vertex";
    if (!mesh.boneWeights.empty() && mesh.boneWeights.size() != n)
        return "'boneWeights' does not have one entry per vertex";
    if (mesh.bindposes.size() > MAX_BONES) return "more than " + std::to_string(MAX_BONES) + " bind poses";
    for (const BoneWeight& w : mesh.boneWeights) {
        const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        for (int k = 0; k < 4; ++k) {
            if (!std::isfinite(weight[k]) || weight[k] < 0) return "a bone weight is negative or not a number";
            // An index matters only where its weight is above 0, so unused slots may hold any bone
            // number.
            if (weight[k] > 0 && (index[k] < 0 || static_cast<std::size_t>(index[k]) >= mesh.bindposes.size()))
                return "a bone weight names a bone without a bind pose";
        }
    }
    return {};
}

std::shared_ptr<Mesh> MeshFormat::FromValue(std::string name, const Value& doc, std::string& error) {
    if (!doc.IsMap()) {
        error = "a mesh is a JSON object";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>(std::move(name));
    Mesh& m = *mesh;
    float f[4];
    // The && chain stops at the first member that fails, which keeps that member's message in
    // `error`.
    const bool ok = Each(doc, "vertices", MAX_VERTICES, error,
                         [&](const Value& v) {
                             return Numbers(v, 3, f) && (m.vertices.push_back({f[0], f[1], f[2]}), true);
                         }) &&
                    Each(doc, "uv", MAX_VERTICES, error,
                         [&](const Value& v) {
                             return Numbers(v, 2, f) && (m.uv.push_back({f[0], f[1]}), true);
                         }) &&
                    Each(doc, "colors", MAX_VERTICES, error,
                         [&](const Value& v) {
                             // Three numbers get alpha 1, so [1, 0.5, 0] is stored as 1, 0.5, 0,
                             // 1. A bad four-number entry fails both tries, the second on its
                             // length.
                             if (Numbers(v, 4, f)) return m.colors.push_back({f[0], f[1], f[2], f[3]}), true;
                             return Numbers(v, 3, f) && (m.colors.push_back({f[0], f[1], f[2], 1}), true);
                         }) &&
                    Each(doc, "triangles", MAX_INDICES, error,
                         [&](const Value& v) {
                             if (!v.IsNumber() || v.AsFloat() != std::floor(v.AsFloat())) return false;
                             const double i = v.AsFloat();
                             // This bound only makes the cast to int fit; Check compares the index
                             // with the actual vertex count.
                             if (i < 0 || i >= double(MAX_VERTICES)) return false;
                             m.triangles.push_back(static_cast<int>(i));
                             return true;
                         }) &&
                    Each(doc, "boneWeights", MAX_VERTICES, error,
                         [&](const Value& v) {
                             BoneWeight w;
                             return ReadWeight(v, w) && (m.boneWeights.push_back(w), true);
                         }) &&
                    Each(doc, "bindposes", MAX_BONES, error, [&](const Value& v) {
                        Matrix4x4 b;
                        return ReadBindpose(v, b) && (m.bindposes.push_back(b), true);
                    });
    if (!ok) return nullptr;
    // Check's answer replaces whatever `error` held, so it is empty after a success.
    error = Check(m);
    return error.empty() ? mesh : nullptr;
}

std::shared_ptr<Mesh> MeshFormat::Parse(std::string name, std::string_view json, std::string& error) {
    Value doc;
    if (!Value::ParseJson(json, doc, &error)) return nullptr;
    return FromValue(std::move(name), doc, error);
}

// The mesh's name is not written, as FromValue takes it separately. Check is not run here.
Value MeshFormat::ToValue(const Mesh& mesh) {
    Value doc = Value::MakeMap();
    auto list = [&doc](const char* key, const auto& items, auto write) {
        if (items.empty()) return;
        Value a = Value::MakeArray();
        for (const auto& item : items) a.Push(write(item));
        doc.Set(key, std::move(a));
    };
    list("vertices", mesh.vertices, [](Vector3 v) { return Floats({v.x, v.y, v.z}); });
    list("uv", mesh.uv, [](Vector2 v) { return Floats({v.x, v.y}); });
    list("colors", mesh.colors, [](Color c) { return Floats({c.r, c.g, c.b, c.a}); });
    list("triangles", mesh.triangles, [](int i) { return Value(static_cast<std::int64_t>(i)); });
    list("boneWeights", mesh.boneWeights, [](const BoneWeight& w) {
        Value bones = Value::MakeArray(), weights = Value::MakeArray();
        const int index[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
        const float weight[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
        // Slots of weight 0 are dropped and the rest close up: bones 2, 0, 5, 0 with weights 0.75,
        // 0, 0.25, 0 become [2, 5] and [0.75, 0.25].
        for (int k = 0; k < 4; ++k)
            if (weight[k] != 0) {
                bones.Push(static_cast<std::int64_t>(index[k]));
                weights.Push(weight[k]);
            }
        Value v = Value::MakeMap();
        v.Set("bones", std::move(bones));
        v.Set("weights", std::move(weights));
        return v;
    });
    list("bindposes", mesh.bindposes, [](const Matrix4x4& b) {
        Value a = Value::MakeArray();
        // Must keep the row-by-row order that ReadBindpose expects, or matrices would come back
        // transposed.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) a.Push(b.m[col][row]);
        return a;
    });
    return doc;
}

// Only a string is looked up by name; any other kind of value goes to FromValue, which refuses
// whatever is not a map.
std::shared_ptr<Mesh> MeshFormat::FromField(const Value& field, const char* owner) {
    if (field.IsString()) {
        auto mesh = Mesh::Find(field.AsString());
        if (!mesh) Debug::LogError(std::string(owner) + ": unknown mesh \"" + field.AsString() + "\"");
        return mesh;
    }
    std::string error;
    auto mesh = FromValue(std::string(owner) + " mesh", field, error);
    if (!mesh) Debug::LogError(std::string(owner) + ": the mesh is not valid: " + error);
    return mesh;
}

std::string MeshFormat::Write(const Mesh& mesh) { return ToValue(mesh).ToJson(true); }

}  // namespace engine
