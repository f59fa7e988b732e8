#pragma once
// The channel tests' fixture: an application folder in a temporary folder whose app.json names
// every server host, a fresh channel manager and scene, and a scripted activity that has every
// SDK method the shell calls (string methods answer "<method>-answer").
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "binding/HookSlot.h"
#include "channel/AndroidSDKListener.h"
#include "channel/ChannelManager.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AndroidInterop.h"
#include "engine/platform/PushNotifications.h"
#include "engine/platform/SceneMessages.h"
#include "engine/platform/ScriptedActivity.h"
#include "engine/runtime/Application.h"
#include "tests/support/TempDir.h"

namespace channel_test {

inline constexpr const char* SERVERS_JSON = R"("servers": {
    "velmoraConfig": "config.velmora.test",
    "velmoraChina": "cn.velmora.test",
    "dranik": "dranik.test:8080",
    "corvaneServerList": "list.corvane.test",
    "tarskResource": "res.tarsk.test"
})";

inline constexpr const char* STRING_METHODS[] = {"GetSdkDeviceId",  "GetSdkUDId",        "GetMetaData",
                                                 "GetSdkChannelId", "GetSdkChannelName", "ExitSelfGame"};
inline constexpr const char* COMMAND_METHODS[] = {"DoInit",     "DoLogin",      "DoLogout",   "DoPay",
                                                  "DoSendData", "DoReportData", "DoExitGame", "DoCustom"};

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        binding::HookRegistry::ClearAll();
        engine::SceneManager::Reset();
        Configure(std::string("{") + SERVERS_JSON + "}");
        GameChannel::ChannelManager::Release();
    }

    void TearDown() override {
        AndroidSDKListener::ClearLuaSink();
        engine::AndroidInterop::SetCurrentActivity(nullptr);
        engine::SceneMessages::Clear();
        engine::SceneManager::Reset();
        engine::PushNotifications::Reset();
        GameChannel::ChannelManager::Release();
        binding::HookRegistry::ClearAll();
    }

    // Writes app.json and configures the application from it (which also resets the activity).
    void Configure(const std::string& appJson) {
        std::ofstream(dir / "app.json", std::ios::binary) << appJson;
        engine::Application::Configure({dir.path(), dir.path() / "persistent", dir.path() / "cache", {}});
    }

    static engine::ActivityScript EveryMethod() {
        engine::ActivityScript script;
        for (const char* m : STRING_METHODS) script.methods[m].answer = std::string(m) + "-answer";
        for (const char* m : COMMAND_METHODS) script.methods[m] = {};
        return script;
    }

    std::shared_ptr<engine::ScriptedActivity> InstallActivity(engine::ActivityScript script = EveryMethod()) {
        auto activity = std::make_shared<engine::ScriptedActivity>(std::move(script));
        engine::AndroidInterop::SetCurrentActivity(activity);
        return activity;
    }

    // A manager initialised with the channel text, as the launch does it.
    static GameChannel::ChannelManager& Manager(const std::string& channelText) {
        GameChannel::ChannelManager::Release();
        auto* manager = GameChannel::ChannelManager::instance();
        manager->Init(channelText);
        return *manager;
    }

    testsupport::TempDir dir;
};

// "name(arg, arg)" for each recorded call.
inline std::vector<std::string> CallTexts(const engine::ScriptedActivity& activity) {
    std::vector<std::string> out;
    for (const auto& call : activity.calls()) {
        std::string text = call.method + "(";
        for (std::size_t i = 0; i < call.args.size(); ++i) text += (i ? ", " : "") + call.args[i];
        out.push_back(text + ")");
    }
    return out;
}

}  // namespace channel_test
