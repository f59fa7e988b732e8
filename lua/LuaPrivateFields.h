#pragma once
// LuaPrivateFields: the one friend of the hookable classes through which their registrations
// reach the non-public state a replacement body may use. The fields are registered after
// Private(), so scripts see them only once native.hotfix has opened the class. Each
// registration file defines the specialisations of the classes it registers.
namespace binding {
template <class T>
class Class;
}  // namespace binding

struct LuaPrivateFields {
    template <class T>
    static void Register(binding::Class<T>& cls);
};
