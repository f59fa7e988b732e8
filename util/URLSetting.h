#pragma once
// URLSetting: what the update check learns from the servers and the loading screen's two text
// tables, process-wide. The strings read as none until something sets them; nothing is stored.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

class URLSetting {
public:
    using Text = std::optional<std::string>;

    static const Text& get_REPORT_ERROR_URL() { return reportErrorUrl_; }
    static void set_REPORT_ERROR_URL(Text v) { reportErrorUrl_ = std::move(v); }
    static const Text& get_LOGIN_URL() { return loginUrl_; }
    static void set_LOGIN_URL(Text v) { loginUrl_ = std::move(v); }
    static const Text& get_APP_DOWNLOAD_URL() { return appDownloadUrl_; }
    static void set_APP_DOWNLOAD_URL(Text v) { appDownloadUrl_ = std::move(v); }
    static const Text& get_SERVER_RESOURCE_URL() { return serverResourceUrl_; }
    static void set_SERVER_RESOURCE_URL(Text v) { serverResourceUrl_ = std::move(v); }
    static const Text& get_SERVER_APP_VERSION() { return serverAppVersion_; }
    static void set_SERVER_APP_VERSION(Text v) { serverAppVersion_ = std::move(v); }
    static const Text& get_SERVER_RES_VERSION() { return serverResVersion_; }
    static void set_SERVER_RES_VERSION(Text v) { serverResVersion_ = std::move(v); }
    static const Text& get_SERVER_MAINTAINCE() { return serverMaintaince_; }
    static void set_SERVER_MAINTAINCE(Text v) { serverMaintaince_ = std::move(v); }

    // Loading-screen texts by id, and language names; filled by the launch chain.
    static inline std::map<int, std::string> UpdateTextConfig;
    static inline std::map<std::string, std::string> LanTypeConfig;

    // Back to the state of a fresh launch (every string none, both tables empty).
    static void Reset();

private:
    static inline Text reportErrorUrl_;
    static inline Text loginUrl_;
    static inline Text appDownloadUrl_;
    static inline Text serverResourceUrl_;
    static inline Text serverAppVersion_;
    static inline Text serverResVersion_;
    static inline Text serverMaintaince_;
};
