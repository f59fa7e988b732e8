// The one place of the engine core that speaks JSON text: Value <-> nlohmann::json.
#include <nlohmann/json.hpp>

#include "engine/core/ObjectTree.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

// Documents come from files and servers: depth is bounded so a hostile nesting cannot exhaust
// the stack.
// An object of a scene document takes two levels (its map and its "children" list), and the
// document itself two more, so the deepest tree the object builder accepts still parses.
constexpr int MAX_DEPTH = 2 * ObjectTree::MAX_DEPTH + 8;

bool FromJson(const nlohmann::ordered_json& j, Value& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::null: out = Value(); return true;
        case nlohmann::ordered_json::value_t::boolean: out = Value(j.get<bool>()); return true;
        case nlohmann::ordered_json::value_t::number_integer: out = Value(j.get<std::int64_t>()); return true;
        case nlohmann::ordered_json::value_t::number_unsigned:
            out = Value(static_cast<std::int64_t>(j.get<std::uint64_t>()));
            return true;
        case nlohmann::ordered_json::value_t::number_float: out = Value(j.get<double>()); return true;
        case nlohmann::ordered_json::value_t::string: out = Value(j.get<std::string>()); return true;
        case nlohmann::ordered_json::value_t::array:
            out = Value::MakeArray();
            for (const auto& e : j) {
                Value item;
                if (!FromJson(e, item, depth + 1)) return false;
                out.Push(std::move(item));
            }
            return true;
        case nlohmann::ordered_json::value_t::object:
            out = Value::MakeMap();
            for (auto it = j.begin(); it != j.end(); ++it) {
                Value item;
                if (!FromJson(it.value(), item, depth + 1)) return false;
                out.Set(it.key(), std::move(item));
            }
            return true;
        default: out = Value(); return true;
    }
}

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
    out = Value();
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not valid JSON";
        return false;
    }
    Value result;
    if (!FromJson(j, result, 0)) {
        if (error) *error = "document nested too deeply";
        return false;
    }
    out = std::move(result);
    return true;
}

std::string Value::ToJson(bool pretty) const {
    return ToJsonValue(*this).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
