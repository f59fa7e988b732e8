/*
 * Implements the storage rules behind Value: typed reads that fall back instead of failing, and
 * array and map edits on two parallel vectors. Array elements and map values share items_, while
 * keys_ holds a map's keys at the same indexes, so Set and Erase change both together. Lookups go
 * through Find, and the Get readers pass its result to the As conversions. A miss yields a shared
 * null Value or empty string, so chained reads need no null checks.
 */
#include "engine/core/Value.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {
const Value& NullValue() {
    // At and Get return references, so a miss needs an object that outlives the call; each miss
    // shares this one.
    static const Value null;
    return null;
}
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}
}  // namespace

Value::Value(Vector2 v) : kind_(Kind::Array) { items_ = {Value(v.x), Value(v.y)}; }
Value::Value(Vector3 v) : kind_(Kind::Array) { items_ = {Value(v.x), Value(v.y), Value(v.z)}; }
Value::Value(Color c) : kind_(Kind::Array) { items_ = {Value(c.r), Value(c.g), Value(c.b), Value(c.a)}; }

bool Value::AsBool(bool fallback) const {
    // Bools are stored in int_ as 0 or 1, so one test serves both kinds. A Float gives the
    // fallback, even 1.0.
    if (kind_ == Kind::Bool || kind_ == Kind::Int) return int_ != 0;
    return fallback;
}

std::int64_t Value::AsInt(std::int64_t fallback) const {
    if (kind_ == Kind::Int || kind_ == Kind::Bool) return int_;
    if (kind_ == Kind::Float) {
        if (std::isnan(float_)) return fallback;
        // Beyond the range the nearest integer stands in (a plain conversion is undefined there).
        constexpr double TWO_TO_63 = 9223372036854775808.0;
        // The limits are compared as doubles because 2^63 is exact in a double while the largest
        // int64 is not. In range, the cast drops the fraction: -2.7 becomes -2.
        if (float_ >= TWO_TO_63) return std::numeric_limits<std::int64_t>::max();
        if (float_ <= -TWO_TO_63) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(float_);
    }
    return fallback;
}

// Unlike AsInt, this does not convert a Bool: true reads as 1 there but as the fallback here.
double Value::AsFloat(double fallback) const {
    if (kind_ == Kind::Float) return float_;
    if (kind_ == Kind::Int) return static_cast<double>(int_);
    return fallback;
}

const std::string& Value::AsString() const { return kind_ == Kind::String ? string_ : EmptyString(); }

std::string Value::AsString(std::string_view fallback) const {
    return kind_ == Kind::String ? string_ : std::string(fallback);
}

Vector2 Value::AsVector2(Vector2 fallback) const {
    if (kind_ != Kind::Array || items_.size() < 2) return fallback;
    return {float(items_[0].AsFloat(fallback.x)), float(items_[1].AsFloat(fallback.y))};
}

Vector3 Value::AsVector3(Vector3 fallback) const {
    // Two elements are enough: [1, 2] with a fallback z of 5 gives (1, 2, 5). An element that is
    // not a number takes its own component's fallback.
    if (kind_ != Kind::Array || items_.size() < 2) return fallback;
    float z = items_.size() > 2 ? float(items_[2].AsFloat(fallback.z)) : fallback.z;
    return {float(items_[0].AsFloat(fallback.x)), float(items_[1].AsFloat(fallback.y)), z};
}

Color Value::AsColor(Color fallback) const {
    if (kind_ != Kind::Array || items_.size() < 3) return fallback;
    float a = items_.size() > 3 ? float(items_[3].AsFloat(fallback.a)) : fallback.a;
    return {float(items_[0].AsFloat(fallback.r)), float(items_[1].AsFloat(fallback.g)),
            float(items_[2].AsFloat(fallback.b)), a};
}

const Value& Value::At(std::size_t i) const { return i < items_.size() ? items_[i] : NullValue(); }

Value& Value::Push(Value v) {
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    items_.push_back(std::move(v));
    // The reference points into items_, so a later Push or Set that grows the vector can leave it
    // dangling.
    return items_.back();
}

const Value* Value::Find(std::string_view key) const {
    if (kind_ != Kind::Map) return nullptr;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

// Shares the const search; dropping const is legal because this object is itself non-const.
Value* Value::Find(std::string_view key) { return const_cast<Value*>(static_cast<const Value*>(this)->Find(key)); }

const Value& Value::Get(std::string_view key) const {
    const Value* v = Find(key);
    return v ? *v : NullValue();
}

Value& Value::Set(std::string_view key, Value v) {
    if (kind_ == Kind::Null) kind_ = Kind::Map;
    // Replacing keeps the key's original position, and a key appears once however often it is set.
    if (Value* existing = Find(key)) {
        *existing = std::move(v);
        return *existing;
    }
    keys_.emplace_back(key);
    items_.push_back(std::move(v));
    return items_.back();
}

const std::string& Value::KeyAt(std::size_t i) const { return i < keys_.size() ? keys_[i] : EmptyString(); }

bool Value::Erase(std::string_view key) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            // Both vectors lose the same index, so later entries move down one place together and
            // keep their order.
            keys_.erase(keys_.begin() + i);
            items_.erase(items_.begin() + i);
            return true;
        }
    }
    return false;
}

// A missing key reads as null, which no As conversion accepts, so it gives the fallback just as a
// value of the wrong kind does.
bool Value::GetBool(std::string_view key, bool fallback) const { return Get(key).AsBool(fallback); }
double Value::GetFloat(std::string_view key, double fallback) const { return Get(key).AsFloat(fallback); }
std::int64_t Value::GetInt(std::string_view key, std::int64_t fallback) const { return Get(key).AsInt(fallback); }
std::string Value::GetString(std::string_view key, std::string_view fallback) const {
    return Get(key).AsString(fallback);
}

bool Value::operator==(const Value& o) const {
    if (IsNumber() && o.IsNumber()) {
        // Two Ints compare as integers because doubles merge neighbours above 2^53. Mixed kinds
        // compare as doubles, so 1 equals 1.0.
        if (kind_ == Kind::Int && o.kind_ == Kind::Int) return int_ == o.int_;
        return AsFloat() == o.AsFloat();
    }
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return int_ == o.int_;
        case Kind::String: return string_ == o.string_;
        case Kind::Array: return items_ == o.items_;
        // Order counts: maps with the same entries inserted in a different order are unequal.
        case Kind::Map: return keys_ == o.keys_ && items_ == o.items_;
        default: return false;
    }
}

}  // namespace engine
