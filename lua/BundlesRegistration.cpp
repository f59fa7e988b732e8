// Lua registration of the bundle system's classes, under "AssetBundles.*".
//
// Out parameters become extra results, as scripts written against the bundle system expect:
//   local ok, bundleName, assetName = manager:MapAssetPath("Lua/Util/Main.lua.bytes")
// Operations with trailing defaults get one overload per argument count, so a missing argument
// takes the C++ default (not false or none).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/LuaRoutine.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/AssetBundleUtility.h"
#include "bundles/AssetsPathMapping.h"
#include "bundles/BaseAssetAsyncLoader.h"
#include "bundles/BaseAssetBundleAsyncLoader.h"
#include "bundles/Hash128Value.h"
#include "bundles/Manifest.h"
#include "bundles/ResourceWebRequester.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "lua/LuaPrivateFields.h"
#include "lua/ShellRegistration.h"

// The private state the bundle operations work on, under the names scripts know them by.
template <>
void LuaPrivateFields::Register(binding::Class<AssetBundles::AssetBundleManager>& cls) {
    using M = AssetBundles::AssetBundleManager;
    // Each entry uses ReadField, unlike the isOver flags of the loaders below, which use Field.
    // Naming a private member here is checked for access by the compiler, so these lines have to
    // stay inside a member of LuaPrivateFields and cannot move into the free functions further
    // down.
    cls.Private()
        .ReadField("manifest", &M::manifest_)
        .ReadField("assetsPathMapping", &M::assetsPathMapping_)
        .ReadField("assetbundlesCaching", &M::assetbundlesCaching_)
        .ReadField("assetbundleRefCount", &M::assetbundleRefCount_)
        .ReadField("assetsCaching", &M::assetsCaching_)
        .ReadField("webRequesting", &M::webRequesting_)
        .ReadField("prosessingWebRequester", &M::prosessingWebRequester_)
        .ReadField("prosessingAssetBundleAsyncLoader", &M::prosessingAssetBundleAsyncLoader_)
        .ReadField("prosessingAssetAsyncLoader", &M::prosessingAssetAsyncLoader_);
}

// An explicit specialization has to be declared before the first call that would instantiate it,
// so these stay above the Register functions that call LuaPrivateFields::Register.
template <>
void LuaPrivateFields::Register(binding::Class<AssetBundles::AssetBundleAsyncLoader>& cls) {
    using L = AssetBundles::AssetBundleAsyncLoader;
    // The two waiting members can be read but not assigned through this table, while isOver is a
    // plain Field like the same flag on the other two loaders.
    cls.Private()
        .ReadField("waitingList", &L::waitingList_)
        .ReadField("waitingCount", &L::waitingCount_)
        .Field("isOver", &L::isOver_);
}

template <>
void LuaPrivateFields::Register(binding::Class<AssetBundles::AssetAsyncLoader>& cls) {
    // Only the finished flag is exposed; the loaded asset is reached through the base class
    // registration, not through the private table.
    cls.Private().Field("isOver", &AssetBundles::AssetAsyncLoader::isOver_);
}

template <>
void LuaPrivateFields::Register(binding::Class<AssetBundles::ResourceWebRequester>& cls) {
    // Same shape as the asset loader: one flag here, everything else through the public properties
    // registered further down.
    cls.Private().Field("isOver", &AssetBundles::ResourceWebRequester::isOver_);
}

namespace {

using namespace AssetBundles;

// `receiver:MapAssetPath(path)` -> ok, assetbundleName, assetName (both "" when not mapped).
template <class T>
binding::Candidate MapAssetPathCandidate() {
    // The empty lambda is there for its signature: it makes a candidate that takes a T receiver
    // and one string. Its body never matters, because invoke is replaced just below; without that
    // replacement a script would get no results from the call.
    binding::Candidate c = binding::MakeMethodCandidate<T>([](T&, const std::string&) {});
    // A hand-written call is needed because the C++ method returns one bool and fills two strings
    // by reference, while Lua expects three results. Stack slot 1 is the receiver and slot 2 the
    // path, as in any call written with a colon.
    c.invoke = [](lua_State* L) {
        T* self = binding::Convert<T*>::Get(L, 1);
        // The pointer conversion can yield null, and self is dereferenced a few lines down, so a
        // missing or wrong receiver has to become a script error here. A call written with a dot
        // instead of a colon puts the path into slot 1.
        if (!self)
            throw binding::ConversionError("bad self (a " + binding::TypeTable::DisplayName(typeid(T)) + " expected)");
        const std::string path = binding::Convert<std::string>::Get(L, 2);
        // Both strings start empty and are pushed whatever the outcome, so a script always
        // receives two strings after the flag and never nil, even when the path is not mapped.
        std::string assetbundleName;
        std::string assetName;
        const bool mapped = self->MapAssetPath(path, assetbundleName, assetName);
        // The push order is the order scripts see: flag, bundle name, asset name. The returned 3
        // has to equal the number of pushes, since Lua takes that many values from the top of the
        // stack; returning 2 would hand the bundle name to the script as its first result.
        lua_pushboolean(L, mapped);
        binding::Convert<std::string>::Push(L, assetbundleName);
        binding::Convert<std::string>::Push(L, assetName);
        return 3;
    };
    return c;
}

// No constructor is registered, so scripts reach the manager through the Instance property. The
// lambdas listed after a member pointer exist because a member pointer does not carry default
// arguments: UnloadUnusedAssetBundle(name) lands in the lambda that passes the name alone, and the
// compiler fills in the remaining defaults there. A change to a default in the C++ declaration
// therefore reaches scripts without an edit here.
void RegisterAssetBundleManager(binding::LuaEnv& env) {
    using M = AssetBundleManager;
    // The class object is kept in a variable, not chained as a temporary, because the raw method
    // and the private fields are added to it after the chain ends.
    binding::Class<M> cls(env, "AssetBundles.AssetBundleManager");
    cls.Base<engine::Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("Cleanup", &M::Cleanup)
        .Method("SetAssetBundleResident", &M::SetAssetBundleResident)
        .Method("IsAssetBundleResident", &M::IsAssetBundleResident)
        .Method("IsAssetBundleLoaded", &M::IsAssetBundleLoaded)
        .Method("GetAssetBundleCache", &M::GetAssetBundleCache)
        .Method("IsAssetLoaded", &M::IsAssetLoaded)
        .Method("GetAssetCache", &M::GetAssetCache)
        .Method("AddAssetCache", &M::AddAssetCache)
        .Method("AddAssetbundleAssetsCache", &M::AddAssetbundleAssetsCache,
                [](M& m, const std::string& name) { m.AddAssetbundleAssetsCache(name); })
        .Method("ClearAssetsCache", &M::ClearAssetsCache)
        .Method("GetAssetBundleAsyncCreater", &M::GetAssetBundleAsyncCreater)
        .Method("LoadAssetBundleAsync", &M::LoadAssetBundleAsync)
        .Method("DownloadWebResourceAsync", &M::DownloadWebResourceAsync)
        .Method("DownloadAssetFileAsync", &M::DownloadAssetFileAsync)
        .Method("DownloadAssetBundleAsync", &M::DownloadAssetBundleAsync)
        .Method("RequestAssetFileAsync", &M::RequestAssetFileAsync,
                [](M& m, const std::string& path) { return m.RequestAssetFileAsync(path); })
        .Method("RequestAssetBundleAsync", &M::RequestAssetBundleAsync)
        .Method(
            "UnloadUnusedAssetBundle", &M::UnloadUnusedAssetBundle,
            [](M& m, const std::string& name, bool all) { return m.UnloadUnusedAssetBundle(name, all); },
            [](M& m, const std::string& name) { return m.UnloadUnusedAssetBundle(name); })
        .Method(
            "UnloadAllUnusedResidentAssetBundles", &M::UnloadAllUnusedResidentAssetBundles,
            [](M& m, bool all) { return m.UnloadAllUnusedResidentAssetBundles(all); },
            [](M& m) { return m.UnloadAllUnusedResidentAssetBundles(); })
        .Method("LoadAssetAsync", &M::LoadAssetAsync,
                [](M& m, const std::string& path) { return m.LoadAssetAsync(path); })
        .Property("ManifestBundleName", [](M&) { return std::string(M::ManifestBundleName); })
        .Property("curManifest", &M::get_curManifest)
        .Property("DownloadUrl", &M::get_DownloadUrl)
        .Property("IsProsessRunning", &M::get_IsProsessRunning);
    // Registered raw because the two output strings have to come back as results, which the
    // ordinary Method registration of the member pointer would not express.
    cls.RawMethod("MapAssetPath", MapAssetPathCandidate<M>());
    LuaPrivateFields::Register<M>(cls);
}

// The loaders' bases hold what a done loader hands back (the loaded asset; the bundle and its
// name); scripts read them on the loaders.
void RegisterLoaderBases(binding::LuaEnv& env) {
    // These fields are registered once on the bases, and the derived loaders pick them up by
    // naming the base in Base. Both are read fields, so a script can take the result of a loader
    // but not replace it.
    binding::Class<BaseAssetAsyncLoader>(env, "AssetBundles.BaseAssetAsyncLoader")
        .ReadField("asset", &BaseAssetAsyncLoader::asset);
    binding::Class<BaseAssetBundleAsyncLoader>(env, "AssetBundles.BaseAssetBundleAsyncLoader")
        .ReadField("assetbundleName", &BaseAssetBundleAsyncLoader::assetbundleName)
        .ReadField("assetbundle", &BaseAssetBundleAsyncLoader::assetbundle);
}

// Scripts obtain a loader with the static Get and hand it back with Recycle; no constructor is
// registered, so a script cannot make one on its own.
void RegisterAssetBundleAsyncLoader(binding::LuaEnv& env) {
    using L = AssetBundleAsyncLoader;
    binding::Class<L> cls(env, "AssetBundles.AssetBundleAsyncLoader");
    cls.Base<BaseAssetBundleAsyncLoader>()
        .StaticMethod("Get", &L::Get)
        .StaticMethod("Recycle", &L::Recycle)
        .Method("Init", &L::Init)
        .Method("IsDone", &L::IsDone)
        .Method("Progress", &L::Progress)
        .Method("Update", &L::Update)
        .Method("Dispose", &L::Dispose)
        .Property("Sequence", &L::get_Sequence);
    // The type of cls selects the matching specialization at the top, so a class passed here needs
    // one of its own there.
    LuaPrivateFields::Register(cls);
}

// Init is overloaded in C++, so its bare address is ambiguous and the two aliases with their casts
// choose each version. Scripts tell them apart by argument count: three arguments select the
// version that takes a bundle loader, two the version that takes an object already at hand. If a
// C++ signature changes, its alias has to change with it or the cast stops compiling.
void RegisterAssetAsyncLoader(binding::LuaEnv& env) {
    using L = AssetAsyncLoader;
    using InitCached = void (L::*)(const std::string&, const std::shared_ptr<engine::Object>&);
    using InitWaiting =
        void (L::*)(const std::string&, const std::shared_ptr<AssetBundleAsyncLoader>&, const std::string&);
    binding::Class<L> cls(env, "AssetBundles.AssetAsyncLoader");
    cls.Base<BaseAssetAsyncLoader>()
        .StaticMethod("Get", &L::Get)
        .StaticMethod("Recycle", &L::Recycle)
        .Method("Init", static_cast<InitWaiting>(&L::Init), static_cast<InitCached>(&L::Init))
        .Method("IsDone", &L::IsDone)
        .Method("Progress", &L::Progress)
        .Method("Update", &L::Update)
        .Method("Dispose", &L::Dispose)
        .Property("Sequence", &L::get_Sequence)
        .Property("AssetName", &L::get_AssetName);
    LuaPrivateFields::Register(cls);
}

// No base is named here, unlike the two loaders, so the bundle and its name are registered
// directly as properties. They go through getters, which leaves scripts no way to assign them.
void RegisterResourceWebRequester(binding::LuaEnv& env) {
    using R = ResourceWebRequester;
    binding::Class<R> cls(env, "AssetBundles.ResourceWebRequester");
    cls.StaticMethod("Get", &R::Get)
        .StaticMethod("Recycle", &R::Recycle)
        .Method("Init", &R::Init)
        .Method("IsDone", &R::IsDone)
        .Method("Start", &R::Start)
        .Method("Progress", &R::Progress)
        .Method("Update", &R::Update)
        .Method("Dispose", &R::Dispose)
        .Property("Sequence", &R::get_Sequence)
        .Property("noCache", &R::get_noCache)
        .Property("assetbundleName", &R::get_assetbundleName)
        .Property("url", &R::get_url)
        .Property("assetbundle", &R::get_assetbundle)
        .Property("bytes", &R::get_bytes)
        .Property("text", &R::get_text)
        .Property("error", &R::get_error);
    LuaPrivateFields::Register(cls);
}

// Only static functions are registered, so scripts call them on the class table with a dot and no
// receiver.
void RegisterAssetBundleUtility(binding::LuaEnv& env) {
    using U = AssetBundleUtility;
    binding::Class<U>(env, "AssetBundles.AssetBundleUtility")
        .StaticMethod("GetStreamingAssetsFilePath", &U::GetStreamingAssetsFilePath)
        .StaticMethod("GetStreamingAssetsDataPath", &U::GetStreamingAssetsDataPath)
        .StaticMethod("GetPersistentFilePath", &U::GetPersistentFilePath)
        .StaticMethod("GetPersistentDataPath", &U::GetPersistentDataPath)
        .StaticMethod("CheckPersistentFileExsits", &U::CheckPersistentFileExsits)
        .StaticMethod("GetAssetBundleFileUrl", &U::GetAssetBundleFileUrl)
        .StaticMethod("AssetBundlePathToAssetBundleName", &U::AssetBundlePathToAssetBundleName)
        .StaticMethod("PackagePathToAssetsPath", &U::PackagePathToAssetsPath)
        .StaticMethod("IsPackagePath", &U::IsPackagePath)
        .StaticMethod("AssetsPathToPackagePath", &U::AssetsPathToPackagePath);
}

void RegisterAssetsPathMapping(binding::LuaEnv& env) {
    using P = AssetsPathMapping;
    binding::Class<P> cls(env, "AssetBundles.AssetsPathMapping");
    // Unlike the loaders, this class has a constructor without arguments, so a script can make its
    // own mapping and fill it with Initialize, apart from the one the manager holds.
    cls.Constructor<>()
        .Method("Initialize", &P::Initialize)
        .Method("GetAllAssetNames", &P::GetAllAssetNames)
        .Method("GetAssetBundleName", &P::GetAssetBundleName)
        .Property("AssetbundleName", &P::get_AssetbundleName)
        .Property("AssetName", &P::get_AssetName);
    // Uses the same candidate template as the manager, so both give the same three results. The
    // template compiles only while MapAssetPath of each class accepts a path and two string
    // references.
    cls.RawMethod("MapAssetPath", MapAssetPathCandidate<P>());
}

// The quoted strings are the names scripts call, independent of the C++ identifiers beside them. A
// C++ method can be renamed freely, but changing a string breaks the scripts that use it.
void RegisterManifest(binding::LuaEnv& env) {
    using F = Manifest;
    binding::Class<F>(env, "AssetBundles.Manifest")
        .Constructor<>()
        .Method("LoadFromAssetbundle", &F::LoadFromAssetbundle)
        .Method("SaveBytes", &F::SaveBytes)
        .Method("SaveToDiskCahce", &F::SaveToDiskCahce)
        .Method("GetAssetBundleHash", &F::GetAssetBundleHash)
        .Method("GetAllAssetBundleNames", &F::GetAllAssetBundleNames)
        .Method("GetAllAssetBundlesWithVariant", &F::GetAllAssetBundlesWithVariant)
        .Method("GetAllDependencies", &F::GetAllDependencies)
        .Method("GetDirectDependencies", &F::GetDirectDependencies)
        .Method("CompareTo", &F::CompareTo)
        .Property("assetbundleManifest", &F::get_assetbundleManifest)
        .Property("AssetbundleName", &F::get_AssetbundleName)
        .Property("Length", &F::get_Length);
}

}  // namespace

// The loader bases are registered before the loaders that name them; keep that order when adding a
// class with a base.
void RegisterBundleClasses(binding::LuaEnv& env) {
    RegisterLoaderBases(env);
    RegisterAssetBundleManager(env);
    RegisterAssetBundleAsyncLoader(env);
    RegisterAssetAsyncLoader(env);
    RegisterResourceWebRequester(env);
    RegisterAssetBundleUtility(env);
    RegisterAssetsPathMapping(env);
    RegisterManifest(env);
}
