/*
 * Turns the packaged channel text into one channel object and routes the game's publisher calls in
 * one of two ways. Names, ids, addresses, login, logout and pay go to the channel object. Data,
 * reports, exit, custom calls, device ids and meta data depend on the managerOps flags of the row
 * found under the stored name, and go straight to AndroidSDKHelper. Init has to run first, because
 * it sets both the name and the channel that these two ways rely on.
 */
#include "channel/ChannelManager.h"

#include <random>
#include <string_view>

#include "binding/HookCall.h"
#include "channel/AndroidSDKHelper.h"
#include "channel/AndroidSDKListener.h"
#include "channel/ChannelType.h"
#include "channel/Channels.h"
#include "engine/platform/PushNotifications.h"
#include "launch/Logger.h"
#include "util/TextParse.h"

namespace GameChannel {

namespace {

// Whether the catalogue row of the packaged channel name (exactly a member's name) has `op`.
bool NamedChannelHas(const std::string& channelName, ManagerOps op) {
    // The stored text is matched as it stands, while CreateChannel also takes numbers and
    // surrounding white space. With "7" the channel is an AndroidDranikChannel, yet no row is
    // named "7", so every manager operation is off.
    const ChannelRow* row = ChannelRowNamed(channelName);
    // managerOps is a bit set: Android_Quenby holds MG_REPORT alone (4), so 4 & MG_REPORT is
    // non-zero and 4 & MG_EXIT (8) is 0.
    return row && (row->managerOps & op);
}

// A number that only makes each request's address unique.
std::string CacheBreaker() {
    std::mt19937 generator{std::random_device{}()};
    // The lower bound of 0 keeps a minus sign out of the address.
    std::uniform_int_distribution<std::int32_t> draw(0, 2147483646);
    return std::to_string(draw(generator));
}

// The text as it can be shown on one log line.
std::string Printable(const std::string& text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned: where char is signed, a UTF-8 byte such as 0xc3 would be
    // negative, pass the c < 0x20 test and index HEX below its start. Bytes from 0x80 up are
    // copied unchanged.
    for (unsigned char c : text) {
        // The three named escapes come before the general control-character case, which would
        // otherwise take them. Byte 0x1b becomes "\x1b" from HEX[1] and HEX[11].
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
        else out += static_cast<char>(c);
    }
    return out;
}

// The cases are generated from the catalogue, so a new row gets its factory case without an edit
// here, provided its class is declared and can be built without arguments.
std::shared_ptr<BaseChannel> MakeChannel(std::int32_t value) {
    switch (static_cast<ChannelType>(value)) {
#define GAMESHELL_CHANNEL_FACTORY(member, value, Class, ...) \
    case ChannelType::member: return std::make_shared<Class>();
        GAMESHELL_CHANNEL_CATALOGUE(GAMESHELL_CHANNEL_FACTORY)
#undef GAMESHELL_CHANNEL_FACTORY
    }
    // Reached by numbers outside the rows, such as -1 or 15 when the rows run from 0 to 14.
    return std::make_shared<TestChannel>();
}

void LogNoChannel(const char* operation) {
    Logger::LogError("ChannelManager.{0} needs a channel and there is none", operation);
}

}  // namespace

ChannelManager::ChannelManager() { HOTFIX_CTOR(ChannelManagerHooks, this); }

std::string ChannelManager::get_channelName() {
    HOTFIX(ChannelManagerHooks, get_channelName_0, std::string, this);
    return channelName_;
}

void ChannelManager::set_channelName(std::string value) {
    HOTFIX(ChannelManagerHooks, set_channelName_0, void, this, value);
    channelName_ = std::move(value);
}

// The two version texts are only kept here for other code; no decision in this class depends on
// them.
std::string ChannelManager::get_resVersion() {
    HOTFIX(ChannelManagerHooks, get_resVersion_0, std::string, this);
    return resVersion_;
}

void ChannelManager::set_resVersion(std::string value) {
    HOTFIX(ChannelManagerHooks, set_resVersion_0, void, this, value);
    resVersion_ = std::move(value);
}

std::string ChannelManager::get_appVersion() {
    HOTFIX(ChannelManagerHooks, get_appVersion_0, std::string, this);
    return appVersion_;
}

void ChannelManager::set_appVersion(std::string value) {
    HOTFIX(ChannelManagerHooks, set_appVersion_0, void, this, value);
    appVersion_ = std::move(value);
}

void ChannelManager::Init(const std::string& channelName) {
    HOTFIX(ChannelManagerHooks, Init_0, void, this, channelName);
    // The name is stored even if no channel comes of it, since the row lookups of the later calls
    // read it from here.
    set_channelName(channelName);
    // A second Init replaces the earlier channel, and a text that names none drops it.
    channel = CreateChannel(channelName);
    if (!channel) {
        // A packaging error: the game still starts, on the no-channel defaults (which take the
        // internal-server path of the update check), so the log and the server show the fault.
        Logger::LogError("channel_name.bytes names no channel: \"{0}\"; running without a channel",
                         Printable(channelName));
        return;
    }
    AndroidSDKListener::Instance()->Startup();
}

std::shared_ptr<BaseChannel> ChannelManager::CreateChannel(const std::string& channelName) {
    HOTFIX(ChannelManagerHooks, CreateChannel_0, std::shared_ptr<BaseChannel>, this, channelName);
    // "iOS_Dranik" gives 8 and so an IOSDranikChannel; "99" gives 99 and so a TestChannel;
    // "dranik" gives no value and so no channel. The result is only returned: Init is what stores
    // it.
    std::optional<std::int32_t> value = ParseChannelType(channelName);
    if (!value) return nullptr;
    return MakeChannel(*value);
}

void ChannelManager::InitSDK() {
    HOTFIX(ChannelManagerHooks, InitSDK_0, void, this);
    // Android_Dranik is the one row with MG_INIT_AT_LAUNCH, which is why the log text can name it
    // outright.
    if (channel && NamedChannelHas(get_channelName(), MG_INIT_AT_LAUNCH)) {
        Logger::Log("Android_Dranik SDK_Init");
        channel->Init();
    }
}

std::string ChannelManager::GetChannelName() {
    HOTFIX(ChannelManagerHooks, GetChannelName_0, std::string, this);
    return channel ? channel->get_CHANNEL_NAME() : std::string();
}

std::int32_t ChannelManager::GetChannelId() {
    HOTFIX(ChannelManagerHooks, GetChannelId_0, std::int32_t, this);
    // 0 is also the appChannel of the Test row, so this answer alone does not tell a missing
    // channel from a test one.
    return channel ? channel->get_APP_CHANNEL() : 0;
}

std::string ChannelManager::GetProductName() {
    HOTFIX(ChannelManagerHooks, GetProductName_0, std::string, this);
    return channel ? channel->GetProductName() : std::string(NO_CHANNEL_PRODUCT_NAME);
}

bool ChannelManager::IsInternalVersion() {
    HOTFIX(ChannelManagerHooks, IsInternalVersion_0, bool, this);
    return channel ? channel->IsInternalChannel() : true;
}

bool ChannelManager::IsGooglePlay() {
    HOTFIX(ChannelManagerHooks, IsGooglePlay_0, bool, this);
    return channel ? channel->IsGooglePlay() : false;
}

void ChannelManager::OnLogin(const std::string& msg) { HOTFIX(ChannelManagerHooks, OnLogin_0, void, this, msg); }

std::string ChannelManager::GetAnnounceURL() {
    HOTFIX(ChannelManagerHooks, GetAnnounceURL_0, std::string, this);
    if (!channel) {
        LogNoChannel("GetAnnounceURL");
        return {};
    }
    return channel->get_ANNOUNCEMENT_URL();
}

std::string ChannelManager::GetStartUpURL(const std::string& curStatus) {
    HOTFIX(ChannelManagerHooks, GetStartUpURL_0, std::string, this, curStatus);
    if (!channel) {
        LogNoChannel("GetStartUpURL");
        return {};
    }
    // Any text that does not parse to 1 selects the ordinary list.
    const bool experimental = TextParse::ParseInt32(curStatus) == 1;
    // The suffix belongs to the path, so it has to come before the "?". For an address ending in
    // "/list" and a draw of 57 the result ends in "/list_exp?57" or "/list?57".
    return channel->get_START_UP_URL() + (experimental ? "_exp?" : "?") + CacheBreaker();
}

std::string ChannelManager::GetIosStatusURL() {
    HOTFIX(ChannelManagerHooks, GetIosStatusURL_0, std::string, this);
    if (!channel) {
        LogNoChannel("GetIosStatusURL");
        return {};
    }
    std::string url = channel->get_GetiOSStatus_URL();
    // Tested before the number is added; otherwise a channel with no status address would answer
    // "?57", which callers could not tell from a real one by testing for empty.
    if (url.empty()) return {};
    return url + "?" + CacheBreaker();
}

void ChannelManager::SDKLogin() {
    HOTFIX(ChannelManagerHooks, SDKLogin_0, void, this);
    // Login, logout and pay are virtual calls on the channel and never consult managerOps, so they
    // also reach a channel that was chosen by number.
    if (channel) channel->Login();
}

void ChannelManager::SDKLogout() {
    HOTFIX(ChannelManagerHooks, SDKLogout_0, void, this);
    if (channel) channel->Logout();
}

void ChannelManager::SDKPay(const std::string& payData) {
    HOTFIX(ChannelManagerHooks, SDKPay_0, void, this, payData);
    if (channel) channel->Pay({payData});
}

void ChannelManager::SDKData(const std::string& userData) {
    HOTFIX(ChannelManagerHooks, SDKData_0, void, this, userData);
    if (channel && NamedChannelHas(get_channelName(), MG_SEND_DATA))
        AndroidSDKHelper::FuncCall("DoSendData", {userData});
}

void ChannelManager::SDKReport(const std::string& type, const std::string& userData) {
    HOTFIX(ChannelManagerHooks, SDKReport_0, void, this, type, userData);
    // All five Android rows have MG_REPORT. The iOS rows and Test have no manager flags, so this
    // call and the other flag-tested ones do nothing for them.
    if (channel && NamedChannelHas(get_channelName(), MG_REPORT)) {
        AndroidSDKHelper::FuncCall("DoReportData", {type, userData});
    }
}

void ChannelManager::SDKExit() {
    HOTFIX(ChannelManagerHooks, SDKExit_0, void, this);
    if (channel && NamedChannelHas(get_channelName(), MG_EXIT)) {
        AndroidSDKHelper::FuncCall("DoExitGame", {});
    }
}

void ChannelManager::SDKCallCustom(const std::string& js) {
    HOTFIX(ChannelManagerHooks, SDKCallCustom_0, void, this, js);
    if (channel && NamedChannelHas(get_channelName(), MG_CUSTOM)) {
        AndroidSDKHelper::FuncCall("DoCustom", {js});
    }
}

std::optional<std::string> ChannelManager::GetSdkDeviceId() {
    HOTFIX(ChannelManagerHooks, GetSdkDeviceId_0, std::optional<std::string>, this);
    // One flag covers both this query and GetSdkUDId, so a row cannot offer only one of them.
    if (channel && NamedChannelHas(get_channelName(), MG_DEVICE_IDS)) {
        return AndroidSDKHelper::FuncCallGetString("GetSdkDeviceId", {});
    }
    return std::string();
}

std::optional<std::string> ChannelManager::GetSdkUDId() {
    HOTFIX(ChannelManagerHooks, GetSdkUDId_0, std::optional<std::string>, this);
    if (channel && NamedChannelHas(get_channelName(), MG_DEVICE_IDS)) {
        return AndroidSDKHelper::FuncCallGetString("GetSdkUDId", {});
    }
    return std::string();
}

std::optional<std::string> ChannelManager::GetMetaData(const std::string& key) {
    HOTFIX(ChannelManagerHooks, GetMetaData_0, std::optional<std::string>, this, key);
    if (channel && NamedChannelHas(get_channelName(), MG_META_DATA)) {
        std::optional<std::string> answer = AndroidSDKHelper::FuncCallGetString("GetMetaData", {key});
        // A missing answer is logged as empty text, but the optional itself is returned, so the
        // caller can still tell the two apart.
        Logger::Log(answer.value_or(""));
        return answer;
    }
    return std::string();
}

std::optional<std::string> ChannelManager::GetSdkChannelId() {
    HOTFIX(ChannelManagerHooks, GetSdkChannelId_0, std::optional<std::string>, this);
    if (!channel) return std::string();
    // Names that are no member's (a number, say) get the answer of channels without an SDK.
    const ChannelRow* row = ChannelRowNamed(get_channelName());
    if (!row) return std::string("corvane");
    // ASK_SDK is a null pointer, so this test has to stay ahead of the string built below, which
    // must not be given null.
    if (row->sdkChannelId == ASK_SDK) return AndroidSDKHelper::FuncCallGetString("GetSdkChannelId", {});
    return std::string(row->sdkChannelId);
}

void ChannelManager::APPExit() {
    HOTFIX(ChannelManagerHooks, APPExit_0, void, this);
    // Unlike SDKExit, this tests neither channel nor flag, and the SDK's answer is dropped.
    AndroidSDKHelper::FuncCallGetString("ExitSelfGame", {});
}

void ChannelManager::StopPush() {
    HOTFIX(ChannelManagerHooks, StopPush_0, void, this);
    // Push control goes to the engine and works the same with or without a channel.
    engine::PushNotifications::StopPush();
}

void ChannelManager::ResumePush() {
    HOTFIX(ChannelManagerHooks, ResumePush_0, void, this);
    engine::PushNotifications::ResumePush();
}

bool ChannelManager::IsStoppedPush() {
    HOTFIX(ChannelManagerHooks, IsStoppedPush_0, bool, this);
    return engine::PushNotifications::IsPushStopped();
}

void ChannelManager::Dispose() { HOTFIX(ChannelManagerHooks, Dispose_0, void, this); }

}  // namespace GameChannel
