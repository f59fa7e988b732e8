// Lua registration of the update subsystem's classes.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/web/WebRequest.h"
#include "launch/HttpInfo.h"
#include "launch/SimpleHttp.h"
#include "lua/ShellRegistration.h"
#include "update/AssetbundleUpdater.h"
#include "util/GameUtility.h"
#include "util/URLSetting.h"

namespace {

void RegisterGameUtility(binding::LuaEnv& env) {
    using G = GameUtility;
    using Exts = std::optional<std::vector<std::string>>;
    // The file and path helpers are static and called on the class. GetScreenShotPath and
    // CaptureScreen are registered with Method, so they need an object, which scripts get from
    // GameUtility.Instance.
    binding::Class<G>(env, "GameUtility")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return G::Instance(); })
        .StaticMethod("FormatToEnginePath", &G::FormatToEnginePath)
        .StaticMethod("FormatToSysFilePath", &G::FormatToSysFilePath)
        .StaticMethod("FullPathToAssetPath", &G::FullPathToAssetPath)
        .StaticMethod("GetFileExtension", &G::GetFileExtension)
        .StaticMethod(
            "GetSpecifyFilesInFolder",
            [](const std::string& path, const Exts& exts, bool exclude) {
                // The second argument picks the meaning: a string is a pattern, and a list is a
                // set of extensions. The list form may leave out the flag, and then exclude is
                // false, so (path, exts) equals (path, exts, false).
                return G::GetSpecifyFilesInFolder(path, exts, exclude);
            },
            [](const std::string& path, const std::string& pattern) {
                return G::GetSpecifyFilesInFolder(path, pattern);
            },
            [](const std::string& path, const Exts& exts) { return G::GetSpecifyFilesInFolder(path, exts, false); })
        .StaticMethod("GetAllFilesInFolder", &G::GetAllFilesInFolder)
        .StaticMethod("GetAllDirsInFolder", &G::GetAllDirsInFolder)
        .StaticMethod("CheckFileAndCreateDirWhenNeeded", &G::CheckFileAndCreateDirWhenNeeded)
        .StaticMethod("CheckDirAndCreateWhenNeeded", &G::CheckDirAndCreateWhenNeeded)
        .StaticMethod("SafeWriteAllBytes", &G::SafeWriteAllBytes)
        .StaticMethod("SafeWriteAllLines", &G::SafeWriteAllLines)
        .StaticMethod("SafeWriteAllText", &G::SafeWriteAllText)
        .StaticMethod("SafeReadAllBytes", &G::SafeReadAllBytes)
        .StaticMethod("SafeReadAllLines", &G::SafeReadAllLines)
        .StaticMethod("SafeReadAllText", &G::SafeReadAllText)
        .StaticMethod("DeleteDirectory", &G::DeleteDirectory)
        .StaticMethod("SafeClearDir", &G::SafeClearDir)
        .StaticMethod("SafeDeleteDir", &G::SafeDeleteDir)
        .StaticMethod("SafeDeleteFile", &G::SafeDeleteFile)
        .StaticMethod("SafeRenameFile", &G::SafeRenameFile)
        .StaticMethod("SafeCopyFile", &G::SafeCopyFile)
        .Method("GetScreenShotPath", &G::GetScreenShotPath)
        .Method("CaptureScreen", &G::CaptureScreen);
}

void RegisterURLSetting(binding::LuaEnv& env) {
    using U = URLSetting;
    // The properties go through get and set functions, while UpdateTextConfig and LanTypeConfig
    // are bound directly to the static members. Scripts find all of these by the exact text given
    // here, including the spelling SERVER_MAINTAINCE, so correcting a name would break the scripts
    // that use it.
    binding::Class<U>(env, "URLSetting")
        .StaticProperty("REPORT_ERROR_URL", &U::get_REPORT_ERROR_URL, &U::set_REPORT_ERROR_URL)
        .StaticProperty("LOGIN_URL", &U::get_LOGIN_URL, &U::set_LOGIN_URL)
        .StaticProperty("APP_DOWNLOAD_URL", &U::get_APP_DOWNLOAD_URL, &U::set_APP_DOWNLOAD_URL)
        .StaticProperty("SERVER_RESOURCE_URL", &U::get_SERVER_RESOURCE_URL, &U::set_SERVER_RESOURCE_URL)
        .StaticProperty("SERVER_APP_VERSION", &U::get_SERVER_APP_VERSION, &U::set_SERVER_APP_VERSION)
        .StaticProperty("SERVER_RES_VERSION", &U::get_SERVER_RES_VERSION, &U::set_SERVER_RES_VERSION)
        .StaticProperty("SERVER_MAINTAINCE", &U::get_SERVER_MAINTAINCE, &U::set_SERVER_MAINTAINCE)
        .StaticField("UpdateTextConfig", &U::UpdateTextConfig)
        .StaticField("LanTypeConfig", &U::LanTypeConfig);
}

// ---- the HTTP helper ---------------------------------------------------------------------

// A Lua table of fields reads as a dictionary (in key order); nil is an empty form.
using LuaForm = std::optional<std::map<std::string, std::string>>;
using LuaBytes = std::optional<std::vector<std::uint8_t>>;

// The map is sorted, so the fields come out by name whatever order the script wrote them in: {b =
// "2", a = "1"} becomes a, then b. A script cannot ask for another order or for the same name
// twice.
HttpInfo::FormData ToFormData(const LuaForm& table) {
    HttpInfo::FormData form;
    if (table) {
        for (const auto& [name, value] : *table) form.emplace_back(name, value);
    }
    return form;
}

// This is not an exact inverse of ToFormData. Fields without a value are left out, and emplace
// keeps the first of two equal names: a=1, a=2 and an empty-valued b give {a = "1"}. Reading
// formData and assigning it back can therefore drop fields that C++ code put there.
std::map<std::string, std::string> ToTable(const HttpInfo::FormData& form) {
    std::map<std::string, std::string> table;
    for (const auto& [name, value] : form) {
        if (value) table.emplace(name, *value);
    }
    return table;
}

void RegisterHttpInfo(binding::LuaEnv& env) {
    binding::Enum<HTTP_TYPE>(env, "HTTP_TYPE", {{"GET", 0}, {"POST", 1}});
    // formData and byteData are converted on the way, so a read gives a copy and an edit counts
    // only after the whole value is assigned back. Assigning nil to either empties it. The other
    // members are plain fields.
    binding::Class<HttpInfo>(env, "HttpInfo")
        .Constructor<>()
        .Field("url", &HttpInfo::url)
        .Field("type", &HttpInfo::type)
        .Property(
            "formData", [](HttpInfo& info) { return ToTable(info.formData); },
            [](HttpInfo& info, const LuaForm& table) { info.formData = ToFormData(table); })
        .Property(
            "byteData", [](HttpInfo& info) { return info.byteData; },
            [](HttpInfo& info, const LuaBytes& bytes) { info.byteData = bytes.value_or(std::vector<std::uint8_t>{}); })
        .Field("timeOut", &HttpInfo::timeOut)
        .Field("callbackDel", &HttpInfo::callbackDel);
}

void RegisterSimpleHttp(binding::LuaEnv& env) {
    using H = SimpleHttp;
    using Callback = HttpInfo::Callback;
    using TimeOut = std::optional<float>;
    // Only a missing time-out is replaced by the default; an explicit 0 is passed on as 0.
    // newInstance is a property, so each read, without parentheses, runs H::newInstance(); a
    // script should keep the result in a local when it needs the same object twice. StarPostHttp
    // is spelled like its C++ member, and scripts call it by that name.
    binding::Class<H>(env, "SimpleHttp")
        .Base<engine::Component>()
        .StaticMethod(
            "HttpGet",
            [](std::string url, const LuaForm& form, const LuaBytes& bytes, Callback callback, TimeOut timeOut) {
                // A nil form or nil bytes reach HttpGet as empty values, so the C++ side never has
                // to deal with a missing one. The URL and callback were taken by value and can be
                // moved on.
                H::HttpGet(std::move(url), ToFormData(form), bytes.value_or(H::Bytes{}), std::move(callback),
                           timeOut.value_or(HttpInfo::DEFAULT_TIME_OUT));
            })
        .StaticMethod(
            "HttpPost",
            [](std::string url, const LuaForm& form, const LuaBytes& bytes, Callback callback, TimeOut timeOut) {
                H::HttpPost(std::move(url), ToFormData(form), bytes.value_or(H::Bytes{}), std::move(callback),
                            timeOut.value_or(HttpInfo::DEFAULT_TIME_OUT));
            })
        // A form that is not a JSON object is the caller's mistake: a Lua error with the reason.
        .StaticMethod("HttpPostForJson",
                      [](std::string url, const std::optional<std::string>& json, const LuaBytes& bytes,
                         Callback callback, TimeOut timeOut) {
                          // Here the form is JSON text and not a table, and nil becomes an empty
                          // string. The return value is an error text, where empty means there is
                          // nothing to report.
                          const std::string why = H::HttpPostForJson(std::move(url), json.value_or(std::string()),
                                                                     bytes.value_or(H::Bytes{}), std::move(callback),
                                                                     timeOut.value_or(HttpInfo::DEFAULT_TIME_OUT));
                          if (!why.empty()) throw std::invalid_argument(why);
                      })
        .Method("StartHttp", &H::StartHttp)
        .Method("StarPostHttp",
                [](H& self, const std::string& url, const LuaForm& form) { self.StarPostHttp(url, ToFormData(form)); })
        .StaticProperty("newInstance", [] { return H::newInstance(); });
}

void RegisterAssetbundleUpdater(binding::LuaEnv& env) {
    using A = AssetbundleUpdater;
    // No constructor is registered, so a script works on an updater it has been given and cannot
    // make one.
    binding::Class<A>(env, "AssetbundleUpdater")
        .Base<engine::Component>()
        .Method("StartCheckUpdate", &A::StartCheckUpdate)
        .Method("DestroySelf", &A::DestroySelf);
}

}  // namespace

// HttpInfo also registers HTTP_TYPE, the enum of its own type field, and it goes before
// SimpleHttp, which shares its callback type and default time-out.
void RegisterUpdateClasses(binding::LuaEnv& env) {
    RegisterGameUtility(env);
    RegisterURLSetting(env);
    RegisterHttpInfo(env);
    RegisterSimpleHttp(env);
    RegisterAssetbundleUpdater(env);
}
