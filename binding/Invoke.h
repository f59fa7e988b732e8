#pragma once
// The templates behind the trampoline: from a C++ callable to a Candidate (argument count, type
// test, conversion of the Lua arguments, the call, conversion of the result). Arguments convert
// with Convert<T> when the type has one; other class types are objects reached through their
// handles (by reference or pointer; by value takes a copy). Results convert the same way; a
// class returned by value without a Convert becomes a shared handle to a copy.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "binding/NativeFunction.h"
#include "binding/Values.h"

namespace binding {

// The signature of callables: plain functions, function pointers, lambdas and other function
// objects, member function pointers (the receiver becomes the first parameter, as C&).
template <class F>
struct FunctionTraits : FunctionTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... A>
struct FunctionTraits<R(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> : FunctionTraits<R(A...)> {};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R(A...)> {};
template <class R, class... A>
struct FunctionTraits<std::function<R(A...)>> : FunctionTraits<R(A...)> {};

// Member functions (and the operator() of lambdas): the parameters without the class.
#define BINDING_MEMBER_TRAITS_(QUALS)       \
    template <class C, class R, class... A> \
    struct FunctionTraits<R (C::*)(A...) QUALS> : FunctionTraits<R(A...)> {};
BINDING_MEMBER_TRAITS_()
BINDING_MEMBER_TRAITS_(const)
BINDING_MEMBER_TRAITS_(noexcept)
BINDING_MEMBER_TRAITS_(const noexcept)
#undef BINDING_MEMBER_TRAITS_

namespace detail {

template <class Tuple>
struct TupleTail;
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

template <class T, class Args>
using WithReceiver = decltype(std::tuple_cat(std::declval<std::tuple<T&>>(), std::declval<Args>()));

// How one parameter of type A is read from the Lua argument at idx.
template <class A>
struct Arg {
    using D = std::remove_cvref_t<A>;
    static constexpr bool byObject = std::is_class_v<D> && !HasConvert<D>;
    using Stored = std::conditional_t<byObject, D*, D>;

    static bool Is(lua_State* L, int idx) {
        if constexpr (byObject) return !lua_isnoneornil(L, idx) && Convert<D*>::Is(L, idx);
        else return Convert<D>::Is(L, idx);
    }
    static Stored Load(lua_State* L, int idx) {
        if constexpr (byObject) {
            D* p = Convert<D*>::Get(L, idx);
            if (!p)
                throw ConversionError(TypeTable::DisplayName(typeid(D)) + " expected, got " +
                                      (lua_isnoneornil(L, idx) ? "nil" : "a destroyed object"));
            return p;
        } else {
            return Convert<D>::Get(L, idx);
        }
    }
    // The stored value as the parameter wants it.
    static decltype(auto) Pass(Stored& v) {
        if constexpr (byObject) return static_cast<D&>(*v);
        else if constexpr (std::is_lvalue_reference_v<A>) return static_cast<D&>(v);
        else return static_cast<D&&>(v);
    }
};

// Reads argument idx, naming it in the error ("bad self", "bad argument #2").
template <class A>
typename Arg<A>::Stored LoadArg(lua_State* L, int idx, bool receiver) {
    try {
        return Arg<A>::Load(L, idx);
    } catch (const ConversionError& e) {
        if (receiver && idx == 1) throw ConversionError(std::string("bad self (") + e.what() + "; call it with ':')");
        const int shown = receiver ? idx - 1 : idx;
        throw ConversionError("bad argument #" + std::to_string(shown) + " (" + e.what() + ")");
    }
}

template <class R>
int PushResult(lua_State* L, R&& value) {
    using D = std::remove_cvref_t<R>;
    if constexpr (HasConvert<D> || std::is_pointer_v<D>) {
        Convert<D>::Push(L, std::forward<R>(value));
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        Convert<D*>::Push(L, &value);
    } else {
        Convert<std::shared_ptr<D>>::Push(L, std::make_shared<D>(std::forward<R>(value)));
    }
    return 1;
}

template <class... A, std::size_t... I>
bool MatchesImpl([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    return (Arg<A>::Is(L, static_cast<int>(I) + 1) && ...);
}

template <class... A>
bool Matches(lua_State* L, int argc) {
    if (argc > static_cast<int>(sizeof...(A))) return false;
    return MatchesImpl<A...>(L, std::index_sequence_for<A...>{});
}

template <class R, class... A, class G, std::size_t... I>
int InvokeImpl(lua_State* L, G& g, [[maybe_unused]] bool receiver, std::index_sequence<I...>) {
    // Braces convert the arguments left to right, so the first bad one is the one reported.
    std::tuple<typename Arg<A>::Stored...> args{LoadArg<A>(L, static_cast<int>(I) + 1, receiver)...};
    if constexpr (std::is_void_v<R>) {
        std::invoke(g, Arg<A>::Pass(std::get<I>(args))...);
        return 0;
    } else {
        return PushResult<R>(L, std::invoke(g, Arg<A>::Pass(std::get<I>(args))...));
    }
}

template <class R, class... A, class G>
Candidate MakeCandidateImpl(G g, bool receiver, std::tuple<A...>*) {
    Candidate c;
    c.arity = static_cast<int>(sizeof...(A));
    c.receiver = receiver;
    c.matches = &Matches<A...>;
    c.invoke = [g = std::move(g), receiver](lua_State* L) mutable {
        return InvokeImpl<R, A...>(L, g, receiver, std::index_sequence_for<A...>{});
    };
    return c;
}

}  // namespace detail

// A candidate for a callable whose parameters are all Lua arguments (statics, free functions,
// callables pushed as values; and normalised methods whose first parameter is the receiver).
template <class F>
Candidate MakeCandidate(F f, bool receiver = false) {
    using Traits = FunctionTraits<std::remove_cvref_t<F>>;
    return detail::MakeCandidateImpl<typename Traits::Result>(std::move(f), receiver,
                                                              static_cast<typename Traits::Args*>(nullptr));
}

// A candidate for a method of T: a member function pointer of T (or of a base), or a callable
// whose first parameter is T& or T* (the receiver).
template <class T, class F>
Candidate MakeMethodCandidate(F f) {
    using D = std::remove_cvref_t<F>;
    using Traits = FunctionTraits<D>;
    if constexpr (std::is_member_function_pointer_v<D>) {
        return detail::MakeCandidateImpl<typename Traits::Result>(
            [f](T& self, auto&&... args) -> decltype(auto) { return (self.*f)(std::forward<decltype(args)>(args)...); },
            true, static_cast<detail::WithReceiver<T, typename Traits::Args>*>(nullptr));
    } else {
        using Args = typename Traits::Args;
        static_assert(std::tuple_size_v<Args> >= 1, "a method takes its receiver first");
        using Self = std::tuple_element_t<0, Args>;
        if constexpr (std::is_pointer_v<Self>) {
            static_assert(std::is_base_of_v<std::remove_cv_t<std::remove_pointer_t<Self>>, T>,
                          "the receiver must be the class or a base");
            return detail::MakeCandidateImpl<typename Traits::Result>(
                [f](T& self, auto&&... args) -> decltype(auto) {
                    return f(&self, std::forward<decltype(args)>(args)...);
                },
                true, static_cast<detail::WithReceiver<T, typename detail::TupleTail<Args>::type>*>(nullptr));
        } else {
            static_assert(std::is_base_of_v<std::remove_cvref_t<Self>, T>, "the receiver must be the class or a base");
            return detail::MakeCandidateImpl<typename Traits::Result>(
                std::move(f), true,
                static_cast<detail::WithReceiver<T, typename detail::TupleTail<Args>::type>*>(nullptr));
        }
    }
}

// Pushes a C++ callable as a Lua function named `name` in error messages.
template <class F>
void PushFunction(lua_State* L, std::string name, F f) {
    NativeFunction fn;
    fn.name = std::move(name);
    fn.candidates.push_back(MakeCandidate(std::move(f)));
    PushNativeFunction(L, std::move(fn));
}

}  // namespace binding
