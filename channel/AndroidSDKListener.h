#pragma once
// AndroidSDKListener: the scene object "AndroidSDKListener" that the Android side calls back by
// method name, each time with one string. Every callback is logged; login data, the custom
// callback and three notifications go on to the Lua host through the sink it installs
// (SetLuaSink). Without a sink, or with an empty entry, the callback is only logged.
// Created by ChannelManager::Init; when the channel is "Android_Corvane" it also initialises the
// push SDK with its object name as receiver. Main thread only: callbacks arrive through the
// engine's scene messages, which are delivered on the main thread.
#include <functional>
#include <string>

#include "launch/MonoSingleton.h"

class AndroidSDKListener : public MonoSingleton<AndroidSDKListener> {
    ENGINE_TYPE(AndroidSDKListener, engine::Component)

public:
    // The Lua host's entries. A hook that throws is logged; the callback does not fail.
    struct LuaSink {
        std::function<void(const std::string&)> loginData;       // the login-data handler
        std::function<void()> accountChanged;                    // the account changed
        std::function<void()> applicationQuit;                   // the application quits
        std::function<void()> gameSelfExit;                      // the game exits by itself
        std::function<void(const std::string&)> customCallback;  // the custom-callback entry
    };
    static void SetLuaSink(LuaSink sink);
    static void ClearLuaSink();

    void InitCallback(const std::string& msg);
    void DownloadGameCallback(const std::string& msg);
    void DownloadGameProgressValueChangeCallback(const std::string& msg);
    void InstallApkCallback(const std::string& msg);
    void LoginCallback(const std::string& msg);
    void ChangeAccountBack(const std::string& msg);
    void LogoutCallback(const std::string& msg);
    void PayCallback(const std::string& msg);
    void ExitGameCallback(const std::string& msg);
    void DoGameExit(const std::string& msg);
    void OnCustomCallBack(const std::string& msg);

    // Makes the callbacks reachable by name (done by the first listener's Init; idempotent).
    static void RegisterCallbacks();

protected:
    void Init() override;

private:
    static inline LuaSink sink_;
};
