#pragma once
// The particle curve and colour values as scripts give them: a number or an Engine.MinMaxCurve
// for a curve-valued property; a Color, an Engine.Gradient or an Engine.MinMaxGradient for a
// colour-valued one (as the usual engine converts them implicitly).
#include <memory>

#include "binding/ValueTypes.h"
#include "binding/Values.h"
#include "engine/effects/MinMaxCurve.h"
#include "engine/effects/MinMaxGradient.h"

struct CurveArg {
    engine::MinMaxCurve value;
};

struct GradientArg {
    engine::MinMaxGradient value;
};

template <>
struct binding::Convert<CurveArg> {
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TNUMBER || detail::HandleIs<engine::MinMaxCurve>(L, idx);
    }
    static CurveArg Get(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TNUMBER) return {engine::MinMaxCurve(static_cast<float>(lua_tonumber(L, idx)))};
        auto curve = Convert<std::shared_ptr<engine::MinMaxCurve>>::Get(L, idx);
        return {curve ? *curve : engine::MinMaxCurve()};
    }
};

template <>
struct binding::Convert<GradientArg> {
    static bool Is(lua_State* L, int idx) {
        return detail::HandleIs<engine::MinMaxGradient>(L, idx) || detail::HandleIs<engine::Gradient>(L, idx) ||
               Convert<engine::Color>::Is(L, idx);
    }
    static GradientArg Get(lua_State* L, int idx) {
        if (detail::HandleIs<engine::MinMaxGradient>(L, idx)) {
            auto g = Convert<std::shared_ptr<engine::MinMaxGradient>>::Get(L, idx);
            return {g ? *g : engine::MinMaxGradient()};
        }
        if (detail::HandleIs<engine::Gradient>(L, idx)) {
            auto g = Convert<std::shared_ptr<engine::Gradient>>::Get(L, idx);
            return {engine::MinMaxGradient(g ? *g : engine::Gradient())};
        }
        return {engine::MinMaxGradient(Convert<engine::Color>::Get(L, idx))};
    }
};
