#pragma once
// engine::Value: a small JSON-like value (null, bool, integer, float, string, array, map). Scene
// documents, object templates and component fields travel as Values, so that code outside this
// folder reads and writes fields without any JSON library. Maps keep insertion order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Int, Float, String, Array, Map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}
    Value(int i) : kind_(Kind::Int), int_(i) {}
    Value(std::int64_t i) : kind_(Kind::Int), int_(i) {}
    Value(float f) : kind_(Kind::Float), float_(f) {}
    Value(double f) : kind_(Kind::Float), float_(f) {}
    Value(const char* s) : kind_(Kind::String), string_(s) {}
    Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::String), string_(s) {}
    // Vectors and colours are arrays of numbers.
    Value(Vector2 v);
    Value(Vector3 v);
    Value(Color c);

    static Value MakeArray() {
        Value v;
        v.kind_ = Kind::Array;
        return v;
    }
    static Value MakeMap() {
        Value v;
        v.kind_ = Kind::Map;
        return v;
    }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsMap() const { return kind_ == Kind::Map; }

    // Typed reads with a fallback when the kind does not fit (numbers convert between int and float).
    bool AsBool(bool fallback = false) const;
    std::int64_t AsInt(std::int64_t fallback = 0) const;
    double AsFloat(double fallback = 0) const;
    const std::string& AsString() const;  // the empty string when not a string
    std::string AsString(std::string_view fallback) const;
    Vector2 AsVector2(Vector2 fallback = {}) const;
    Vector3 AsVector3(Vector3 fallback = {}) const;
    Color AsColor(Color fallback = {}) const;

    // Arrays and maps: Size, At (null Value when out of range). Maps also expose KeyAt.
    std::size_t Size() const { return items_.size(); }
    const Value& At(std::size_t i) const;
    Value& Push(Value v);  // turns a null into an array

    // Maps: Find returns null when missing or not a map; Set replaces or appends (turns a null
    // into a map); Get returns a shared null Value when missing.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    const Value& Get(std::string_view key) const;
    Value& Set(std::string_view key, Value v);
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const std::string& KeyAt(std::size_t i) const;
    bool Erase(std::string_view key);

    // Convenience reads of a map member.
    bool GetBool(std::string_view key, bool fallback) const;
    double GetFloat(std::string_view key, double fallback) const;
    std::int64_t GetInt(std::string_view key, std::int64_t fallback) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    bool operator==(const Value& o) const;

    // JSON text. Parsing failures return false with a message in *error and leave out as null.
    static bool ParseJson(std::string_view text, Value& out, std::string* error = nullptr);
    // The same, refusing a document that holds more than `maxTreeObjects` scene objects (maps
    // at the root or in the "children" list of one, as ObjectTree reads them): it stops at the
    // first one past the limit, before the rest is read.
    static bool ParseJson(std::string_view text, Value& out, std::string* error, std::uint64_t maxTreeObjects);
    std::string ToJson(bool pretty = false) const;

private:
    Kind kind_ = Kind::Null;
    std::int64_t int_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<Value> items_;       // array elements, or map values
    std::vector<std::string> keys_;  // map keys, parallel to items_
};

}  // namespace engine
