/*
 * Receives the Android side's named callbacks and hands some of them to the Lua host. Init
 * registers the name table with the engine's message receivers; from then on a message runs the
 * matching member, which logs it and, for five of them, calls an entry of the shared sink through
 * Forward.
 */
#include "channel/AndroidSDKListener.h"

#include <exception>

#include "channel/ChannelManager.h"
#include "engine/platform/MessageReceivers.h"
#include "engine/platform/PushNotifications.h"
#include "launch/Logger.h"

namespace {

// Ties the name the Android side sends to the member that handles it. The string is the contract,
// so renaming a member must leave it as it is.
struct CallbackEntry {
    const char* method;
    void (AndroidSDKListener::*member)(const std::string&);
};

// A new callback needs a row here as well as its member, since registration walks this table
// alone. One pointer type fits every row because all the members take a single string and return
// nothing.
constexpr CallbackEntry CALLBACKS[] = {
    {"InitCallback", &AndroidSDKListener::InitCallback},
    {"DownloadGameCallback", &AndroidSDKListener::DownloadGameCallback},
    {"DownloadGameProgressValueChangeCallback", &AndroidSDKListener::DownloadGameProgressValueChangeCallback},
    {"InstallApkCallback", &AndroidSDKListener::InstallApkCallback},
    {"LoginCallback", &AndroidSDKListener::LoginCallback},
    {"ChangeAccountBack", &AndroidSDKListener::ChangeAccountBack},
    {"LogoutCallback", &AndroidSDKListener::LogoutCallback},
    {"PayCallback", &AndroidSDKListener::PayCallback},
    {"ExitGameCallback", &AndroidSDKListener::ExitGameCallback},
    {"DoGameExit", &AndroidSDKListener::DoGameExit},
    {"OnCustomCallBack", &AndroidSDKListener::OnCustomCallBack},
};

// The sink belongs to the Lua host; its failures stay on this side of the callback.
template <class F, class... Args>
void Forward(const char* what, const F& entry, const Args&... args) {
    // Calling an empty std::function throws bad_function_call, so without this test a callback
    // with no sink installed would log an error each time.
    if (!entry) return;
    try {
        entry(args...);
    } catch (const std::exception& ex) {
        Logger::LogError("AndroidSDKListener {0} failed: {1}", what, ex.what());
    }
}

}  // namespace

// Replaces the whole set: an entry left empty in the new sink stops its forwarding. The sink is
// static, so it can be installed before a listener exists.
void AndroidSDKListener::SetLuaSink(LuaSink sink) { sink_ = std::move(sink); }
void AndroidSDKListener::ClearLuaSink() { sink_ = LuaSink{}; }

void AndroidSDKListener::RegisterCallbacks() {
    for (const CallbackEntry& entry : CALLBACKS) {
        engine::MessageReceivers::Register<AndroidSDKListener>(StaticTypeName(), entry.method, entry.member);
    }
}

void AndroidSDKListener::Init() {
    RegisterCallbacks();
    // The name is compared once, here, so the channel must already be chosen when the listener is
    // initialised.
    if (GameChannel::ChannelManager::instance()->get_channelName() == "Android_Corvane") {
        engine::PushNotifications::Init(gameObject()->GetName());
        engine::PushNotifications::SetDebugMode(true);
    }
}

void AndroidSDKListener::InitCallback(const std::string& msg) { Logger::Log("InitSDKComplete with msg : " + msg); }

void AndroidSDKListener::DownloadGameCallback(const std::string& msg) { Logger::Log("Download game with msg: " + msg); }

void AndroidSDKListener::DownloadGameProgressValueChangeCallback(const std::string& msg) {
    Logger::Log("Download game progress : " + msg);
}

void AndroidSDKListener::InstallApkCallback(const std::string& msg) { Logger::Log("Install apk with msg: " + msg); }

void AndroidSDKListener::LoginCallback(const std::string& msg) {
    Logger::Log("Login with msg : " + msg);
    Forward("LoginCallback", sink_.loginData, msg);
}

// The message ends in the log, because the sink's entry for this takes no argument.
void AndroidSDKListener::ChangeAccountBack(const std::string& msg) {
    Logger::Log("ChangeAccountBack : " + msg);
    Forward("ChangeAccountBack", sink_.accountChanged);
}

// The sink has no logout entry, so the Lua host hears nothing of this one.
void AndroidSDKListener::LogoutCallback(const std::string& msg) { Logger::Log("Logout with msg : " + msg); }

void AndroidSDKListener::PayCallback(const std::string& msg) { Logger::Log("SDKPay complete with msg : " + msg); }

void AndroidSDKListener::ExitGameCallback(const std::string& /*msg*/) {
    Logger::Log("ExitGameCallback");
    Forward("ExitGameCallback", sink_.applicationQuit);
}

// Kept apart from ExitGameCallback: each has its own sink entry, so the host can tell the two
// exits apart.
void AndroidSDKListener::DoGameExit(const std::string& /*msg*/) {
    Logger::Log("GameSelfExit");
    Forward("DoGameExit", sink_.gameSelfExit);
}

void AndroidSDKListener::OnCustomCallBack(const std::string& msg) {
    Logger::Log("OnCustomCallBack===" + msg);
    Forward("OnCustomCallBack", sink_.customCallback, msg);
}
