// Lua registration of the update subsystem's classes.
#include "binding/Class.h"
#include "lua/ShellRegistration.h"
#include "update/GameUtility.h"
#include "update/URLSetting.h"

namespace {

void RegisterGameUtility(binding::LuaEnv& env) {
    using G = GameUtility;
    using Exts = std::optional<std::vector<std::string>>;
    binding::Class<G>(env, "GameUtility")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return G::Instance(); })
        .StaticMethod("FormatToEnginePath", &G::FormatToEnginePath)
        .StaticMethod("FormatToSysFilePath", &G::FormatToSysFilePath)
        .StaticMethod("FullPathToAssetPath", &G::FullPathToAssetPath)
        .StaticMethod("GetFileExtension", &G::GetFileExtension)
        .StaticMethod("GetSpecifyFilesInFolder",
                      [](const std::string& path, const Exts& exts, bool exclude) { return G::GetSpecifyFilesInFolder(path, exts, exclude); },
                      [](const std::string& path, const std::string& pattern) { return G::GetSpecifyFilesInFolder(path, pattern); },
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

}  // namespace

void RegisterUpdateClasses(binding::LuaEnv& env) {
    RegisterGameUtility(env);
    RegisterURLSetting(env);
}
