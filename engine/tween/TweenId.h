#pragma once
// engine::TweenId: the id a tween may carry for the global controls (Kill, Pause, ... by id): a
// number or a text, or none.
#include <string>
#include <string_view>

namespace engine {

struct TweenId {
    enum class Kind { None, Number, Text };
    Kind kind = Kind::None;
    double number = 0;
    std::string text;

    TweenId() = default;
    TweenId(int n) : kind(Kind::Number), number(n) {}
    TweenId(double n) : kind(Kind::Number), number(n) {}
    TweenId(std::string_view s) : kind(Kind::Text), text(s) {}
    TweenId(const char* s) : kind(Kind::Text), text(s) {}

    bool IsSet() const { return kind != Kind::None; }
    bool operator==(const TweenId& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::Number) return number == o.number;
        return kind == Kind::None || text == o.text;
    }
};

}  // namespace engine
