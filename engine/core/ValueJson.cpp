// The one place of the engine core that speaks JSON text: Value <-> nlohmann::json.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/ObjectTree.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

// Documents come from files and servers: depth is bounded so a hostile nesting cannot exhaust
// the stack.
// An object of a scene document takes two levels (its map and its "children" list), and the
// document itself two more, so the deepest tree the object builder accepts still parses.
constexpr int MAX_DEPTH = 2 * ObjectTree::MAX_DEPTH + 8;

// Builds the Value straight from the parser's events, with no JSON tree in between, so a
// document costs its Value once. Stops at the first level past MAX_DEPTH and, when asked, at the
// first scene object past a limit (a map at the root or in the "children" list of an object).
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    enum class Stop { None, Syntax, Depth, Objects };

    explicit ValueBuilder(std::uint64_t maxObjects) : maxObjects_(maxObjects) {}

    bool null() override { return Add(Value()); }
    bool boolean(bool b) override { return Add(Value(b)); }
    bool number_integer(number_integer_t n) override { return Add(Value(static_cast<std::int64_t>(n))); }
    bool number_unsigned(number_unsigned_t n) override { return Add(Value(static_cast<std::int64_t>(n))); }
    bool number_float(number_float_t f, const string_t&) override { return Add(Value(static_cast<double>(f))); }
    bool string(string_t& s) override { return Add(Value(std::move(s))); }
    bool binary(binary_t&) override { return Add(Value()); }

    bool start_object(std::size_t) override {
        const bool isObject = open_.empty() || (open_.back().value->IsArray() && open_.back().childrenList);
        if (isObject && ++objects_ > maxObjects_) return Halt(Stop::Objects);
        Value* map = Place(Value::MakeMap());
        if (!map) return false;
        open_.push_back({map, isObject, false, {}});
        return true;
    }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        const bool childrenList = !open_.empty() && open_.back().object && open_.back().key == "children";
        Value* array = Place(Value::MakeArray());
        if (!array) return false;
        open_.push_back({array, false, childrenList, {}});
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return Halt(Stop::Syntax);
    }

    Stop stop() const { return stop_; }
    Value& result() { return root_; }

private:
    struct Open {
        Value* value;       // an array or map under construction
        bool object;        // a map that stands for a scene object
        bool childrenList;  // an array under an object's "children"
        std::string key;    // a map's key awaiting its value
    };

    bool Add(Value v) { return Place(std::move(v)) != nullptr; }

    // Puts a value in the open container (or at the root) and returns where it landed; null
    // past the depth limit. Only the innermost container grows, so the outer ones on the stack
    // stay where they are.
    Value* Place(Value v) {
        if (open_.size() > static_cast<std::size_t>(MAX_DEPTH)) {
            Halt(Stop::Depth);
            return nullptr;
        }
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Open& top = open_.back();
        if (top.value->IsArray()) return &top.value->Push(std::move(v));
        return &top.value->Set(top.key, std::move(v));
    }

    bool Halt(Stop why) {
        if (stop_ == Stop::None) stop_ = why;
        return false;
    }

    std::uint64_t maxObjects_;
    std::uint64_t objects_ = 0;
    Stop stop_ = Stop::None;
    Value root_;
    std::vector<Open> open_;
};

nlohmann::ordered_json ToJsonValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.AsBool();
        case Value::Kind::Int: return v.AsInt();
        case Value::Kind::Float: return v.AsFloat();
        case Value::Kind::String: return v.AsString();
        case Value::Kind::Array: {
            auto arr = nlohmann::ordered_json::array();
            for (std::size_t i = 0; i < v.Size(); ++i) arr.push_back(ToJsonValue(v.At(i)));
            return arr;
        }
        case Value::Kind::Map: {
            auto obj = nlohmann::ordered_json::object();
            for (std::size_t i = 0; i < v.Size(); ++i) obj[v.KeyAt(i)] = ToJsonValue(v.At(i));
            return obj;
        }
    }
    return nullptr;
}

}  // namespace

bool Value::ParseJson(std::string_view text, Value& out, std::string* error) {
    return ParseJson(text, out, error, std::numeric_limits<std::uint64_t>::max());
}

bool Value::ParseJson(std::string_view text, Value& out, std::string* error, std::uint64_t maxTreeObjects) {
    out = Value();
    ValueBuilder builder(maxTreeObjects);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true)) {
        if (error) {
            switch (builder.stop()) {
                case ValueBuilder::Stop::Depth: *error = "document nested too deeply"; break;
                case ValueBuilder::Stop::Objects:
                    *error = "more than " + std::to_string(maxTreeObjects) + " objects in one tree";
                    break;
                default: *error = "not valid JSON"; break;
            }
        }
        return false;
    }
    out = std::move(builder.result());
    return true;
}

std::string Value::ToJson(bool pretty) const {
    return ToJsonValue(*this).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
