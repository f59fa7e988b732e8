#pragma once
// binding::Enum<E>: publishes an enumeration under `native` by its full name as a table of
// names to numbers (native.GameAudio.AudioKind.BGM == 0). Values of E travel as numbers.
#include <initializer_list>
#include <string>
#include <utility>

#include "binding/TypeTable.h"

namespace binding {

class LuaEnv;

void DeclareEnum(LuaEnv& env, const std::string& fullName,
                 std::initializer_list<std::pair<const char*, long long>> values);

template <class E>
void Enum(LuaEnv& env, const std::string& fullName, std::initializer_list<std::pair<const char*, long long>> values) {
    static_assert(std::is_enum_v<E>, "E must be an enumeration");
    TypeTable::Declare(typeid(E), fullName, {}, false);
    DeclareEnum(env, fullName, values);
}

}  // namespace binding
