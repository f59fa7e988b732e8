#pragma once
// HttpInfo: one request of the HTTP helper (SimpleHttp), owned by the runner that serves it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class WebRequest;
}

enum class HTTP_TYPE { GET = 0, POST = 1 };

struct HttpInfo {
    // Form fields in the order they are sent; a field without a value is left out of the form.
    using FormData = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // Receives the finished request, or null when the request timed out. The request is
    // disposed right after the call, so a callback copies what it needs.
    using Callback = std::function<void(std::shared_ptr<engine::WebRequest>)>;

    static constexpr float DEFAULT_TIME_OUT = 10;

    std::string url;
    HTTP_TYPE type = HTTP_TYPE::GET;
    // POST only; a GET sends neither the form nor the bytes.
    FormData formData;
    // Carried along, never sent.
    std::vector<std::uint8_t> byteData;
    float timeOut = DEFAULT_TIME_OUT;
    Callback callbackDel;
};
