/*
 * Builds the scheme-and-host base for a kind of server. Info holds the fixed facts of each kind,
 * and Base looks up the host configured under its setting name, lets IsPlainHost judge it and
 * falls back to the placeholder if the setting is missing or refused.
 */
#include "channel/ChannelServers.h"

#include <set>
#include <utility>

#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "launch/Logger.h"

namespace GameChannel {

namespace {

// The views point at string literals, so a ServerInfo can be returned and copied freely.
struct ServerInfo {
    std::string_view setting;
    std::string_view scheme;
    std::string_view placeholder;
};

ServerInfo Info(ServerKind kind) {
    switch (kind) {
        case ServerKind::VelmoraConfig: return {"velmoraConfig", "http", "velmora-config.placeholder.invalid"};
        case ServerKind::VelmoraChina: return {"velmoraChina", "http", "velmora-china.placeholder.invalid"};
        case ServerKind::Dranik: return {"dranik", "http", "dranik.placeholder.invalid"};
        case ServerKind::CorvaneServerList:
            return {"corvaneServerList", "https", "corvane-serverlist.placeholder.invalid"};
        case ServerKind::TarskResource: return {"tarskResource", "https", "tarsk-resource.placeholder.invalid"};
    }
    // Reached only by a value that is none of the enumerators.
    return {"", "http", "placeholder.invalid"};
}

}  // namespace

std::string_view ChannelServers::SettingName(ServerKind kind) { return Info(kind).setting; }
std::string_view ChannelServers::Scheme(ServerKind kind) { return Info(kind).scheme; }
std::string_view ChannelServers::PlaceholderHost(ServerKind kind) { return Info(kind).placeholder; }

bool ChannelServers::IsPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 260) return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

std::string ChannelServers::Base(ServerKind kind) {
    const ServerInfo info = Info(kind);
    std::string_view host = info.placeholder;
    const auto& servers = engine::Application::config().servers;
    if (auto it = servers.find(info.setting); it != servers.end()) {
        if (IsPlainHost(it->second)) {
            // This only views the text held by the configuration; the return below copies it.
            host = it->second;
        } else {
            // Reported once per setting and value: channels build their addresses at every call.
            static std::set<std::pair<std::string, std::string>> reported;
            // emplace reports true only for a pair not seen before, so a changed bad value is
            // logged again.
            if (reported.emplace(std::string(info.setting), it->second).second) {
                Logger::LogError("app.json servers.{0} is not a host name: \"{1}\"; using the placeholder {2}",
                                 info.setting, it->second, info.placeholder);
            }
        }
    }
    return std::string(info.scheme) + "://" + std::string(host);
}

}  // namespace GameChannel
