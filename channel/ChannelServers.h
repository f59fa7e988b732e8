#pragma once
// ChannelServers: the server bases the channels build their addresses on. The scheme of each
// kind of server is fixed; the host is a deployment setting, the member of the "servers" section
// of app.json named below ("dranik": "cdn.example.com" or "127.0.0.1:8080"). The defaults are
// placeholders under the reserved ".invalid" domain: they never resolve, so a build deployed
// without its settings fails its requests instead of reaching somebody else's server.
// A setting that is not a plain host (with an optional port) is logged once and the placeholder
// is used. Main thread only.
#include <string>
#include <string_view>

namespace GameChannel {

enum class ServerKind {
    VelmoraConfig,      // Velmora configuration server, http
    VelmoraChina,       // Velmora China server, http
    Dranik,             // Dranik server, http
    CorvaneServerList,  // Corvane server-list server, https
    TarskResource,      // Tarsk resource server, https
};

class ChannelServers {
public:
    // Scheme and host without a trailing slash, e.g. "http://dranik.example".
    static std::string Base(ServerKind kind);

    static std::string_view SettingName(ServerKind kind);
    static std::string_view Scheme(ServerKind kind);
    static std::string_view PlaceholderHost(ServerKind kind);
    // A host name or address with an optional port, nothing that would change the path.
    static bool IsPlainHost(std::string_view host);
};

}  // namespace GameChannel
