#pragma once
// SimpleHttp: one-shot HTTP GET and URL-encoded form POST with a time-out, the result handed to a
// callback on the main thread. Every request gets a runner of its own: a new scene object with a
// SimpleHttp component that runs the request as a step routine, counts frame time against the
// time-out, delivers the result once and then destroys its own object at once.
// Uses the engine's web request (the transfer runs on the web worker) and Logger. The response
// body is capped by app.json's "http.maxResponseBytes". Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/runtime/Routine.h"
#include "engine/web/WebRequest.h"
#include "launch/HttpInfo.h"

class SimpleHttp : public engine::Component {
    ENGINE_TYPE(SimpleHttp, engine::Component)

public:
    using FormData = HttpInfo::FormData;
    using Callback = HttpInfo::Callback;
    using Bytes = std::vector<std::uint8_t>;

    // The name of a runner's scene object.
    static constexpr std::string_view RUNNER_NAME = "SimpleHttp";

    static void HttpGet(std::string url, FormData formData, Bytes byteData, Callback callback, float timeOut);
    static void HttpPost(std::string url, FormData formData, Bytes byteData, Callback callback, float timeOut);
    // formData is a JSON object whose members become the form. Returns empty once the request is
    // on its way; otherwise the reason the text is not such an object (also logged), and nothing
    // is sent.
    static std::string HttpPostForJson(std::string url, std::string_view formData, Bytes byteData, Callback callback,
                                       float timeOut);
    // The members of a JSON object as form fields, in member order: strings as they are, whole
    // numbers in decimal, booleans "True"/"False", other numbers in their shortest exact form,
    // arrays and objects as their JSON text. Empty text, a text that is not an object, or a member
    // that is null gives no form and the reason in `error`.
    static std::optional<FormData> JsonToForm(std::string_view json, std::string& error);
    // A fresh runner on a new scene object kept across scene loads.
    static SimpleHttp* newInstance();

    // Serves `info`; a null info, or a second request on the same runner, starts nothing.
    void StartHttp(std::shared_ptr<HttpInfo> info);
    // Builds the form of postData's non-null fields and sends nothing.
    void StarPostHttp(const std::string& url, const FormData& postData);

    // The time-out test.
    void Update() override;

    float during() const { return m_during; }

private:
    static void Begin(HTTP_TYPE type, std::string url, FormData formData, Bytes byteData, Callback callback,
                      float timeOut);
    static engine::WebRequest::Form BuildForm(const FormData& formData);
    engine::Routine GetRoutine(std::shared_ptr<HttpInfo> info);
    engine::Routine PostRoutine(std::shared_ptr<HttpInfo> info);
    void Send(std::shared_ptr<engine::WebRequest> request);
    engine::Routine WaitForAnswer();
    void Complete();
    void TimeOut();

    std::shared_ptr<HttpInfo> m_info;
    std::shared_ptr<engine::WebRequest> m_www;
    float m_during = 0;
    bool started_ = false;
};
