/*
 * Serves each HTTP request with its own runner, a component on a fresh scene object that lives
 * until the request ends. The entry points pack their arguments into an HttpInfo, and StartHttp
 * starts a GET or POST routine that sends, waits frame by frame and ends in Complete. Meanwhile
 * Update adds up the time and may end the request first through TimeOut. Both endings hand over
 * the callback, release the request and destroy the object, so a runner is never used twice.
 */
#include "launch/SimpleHttp.h"

#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/runtime/AppConfig.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "launch/Logger.h"

namespace {

// Whole numbers keep no fraction even when the text wrote one ("5.0", "1e3"): the form carries
// the number's value, as a whole number in decimal digits.
constexpr double WHOLE_AS_DIGITS_LIMIT = 1e15;

// Gives a member's form text: 5.0 becomes "5", 2.5 stays "2.5", true becomes "True", and an array
// keeps its compact JSON, such as "[1,2]".
std::string MemberText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 1e15 a double holds every whole number exactly and the cast to long long cannot
        // overflow. Larger values fall through to the JSON writer.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < WHOLE_AS_DIGITS_LIMIT)
            return std::to_string(static_cast<long long>(number));
    }
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The exception's message, "\n" and the stack where it was caught.
std::string FailureText(const char* lead, const char* message) {
    // Skips this helper's own frame in the trace.
    return std::string(lead) + message + "\n" + Logger::StackTrace(1);
}

void LogCompleteFailure(const char* message) {
    const std::string text = FailureText("http complete callback got exception ", message);
    Logger::LogError(text);
    Logger::Log(text);
}

}  // namespace

// ---- entry points ---------------------------------------------------------------------------

void SimpleHttp::HttpGet(std::string url, FormData formData, Bytes byteData, Callback callback, float timeOut) {
    Begin(HTTP_TYPE::GET, std::move(url), std::move(formData), std::move(byteData), std::move(callback), timeOut);
}

void SimpleHttp::HttpPost(std::string url, FormData formData, Bytes byteData, Callback callback, float timeOut) {
    Begin(HTTP_TYPE::POST, std::move(url), std::move(formData), std::move(byteData), std::move(callback), timeOut);
}

// Returns an empty text once the request is started, or else the reason. In the second case no
// runner is created and the callback never runs.
std::string SimpleHttp::HttpPostForJson(std::string url, std::string_view formData, Bytes byteData, Callback callback,
                                        float timeOut) {
    std::string error;
    std::optional<FormData> form = JsonToForm(formData, error);
    if (!form) {
        // The reason only: a URL may carry tokens in its query.
        Logger::LogError("HttpPostForJson sends nothing: {0}", error);
        return error;
    }
    HttpPost(std::move(url), std::move(*form), std::move(byteData), std::move(callback), timeOut);
    return {};
}

std::optional<SimpleHttp::FormData> SimpleHttp::JsonToForm(std::string_view json, std::string& error) {
    if (json.empty()) {
        error = "the form is empty, not a JSON object";
        return std::nullopt;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // handles together with arrays and scalars. The ordered type keeps the members in document
    // order for the form.
    const auto doc = nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the form is not a JSON object";
        return std::nullopt;
    }
    FormData form;
    form.reserve(doc.size());
    for (const auto& [name, value] : doc.items()) {
        // One null member refuses the whole form, unlike a FormData field without a value, which
        // BuildForm just drops.
        if (value.is_null()) {
            error = "the form's member \"" + name + "\" is null";
            return std::nullopt;
        }
        form.emplace_back(name, MemberText(value));
    }
    return form;
}

SimpleHttp* SimpleHttp::newInstance() {
    engine::GameObject* go = engine::GameObject::Create(std::string(RUNNER_NAME));
    // Keeps the runner across scene loads; a scene change would otherwise destroy it and the
    // callback would be lost.
    engine::Object::DontDestroyOnLoad(go);
    return go->AddComponent<SimpleHttp>();
}

void SimpleHttp::Begin(HTTP_TYPE type, std::string url, FormData formData, Bytes byteData, Callback callback,
                       float timeOut) {
    auto info = std::make_shared<HttpInfo>();
    info->url = std::move(url);
    info->type = type;
    info->formData = std::move(formData);
    info->byteData = std::move(byteData);
    info->callbackDel = std::move(callback);
    info->timeOut = timeOut;
    newInstance()->StartHttp(std::move(info));
}

// ---- the runner -----------------------------------------------------------------------------

void SimpleHttp::StartHttp(std::shared_ptr<HttpInfo> info) {
    if (!info) return;
    // The flag is not cleared when a request ends, because the runner is destroyed then.
    if (started_) {
        // A second request would abandon the first one's transfer and callback.
        Logger::LogError("SimpleHttp runner already serves a request; the new one is not started");
        return;
    }
    if (info->type == HTTP_TYPE::GET) {
        started_ = true;
        StartCoroutine(GetRoutine(std::move(info)));
    } else if (info->type == HTTP_TYPE::POST) {
        started_ = true;
        StartCoroutine(PostRoutine(std::move(info)));
    }
}

void SimpleHttp::StarPostHttp(const std::string& url, const FormData& postData) {
    (void)url;
    (void)BuildForm(postData);
}

engine::WebRequest::Form SimpleHttp::BuildForm(const FormData& formData) {
    engine::WebRequest::Form form;
    form.reserve(formData.size());
    for (const auto& [name, value] : formData) {
        // A field with an empty text is still sent: of a = "1", b without a value and c = "", the
        // form carries a and c.
        if (value) form.emplace_back(name, *value);
    }
    return form;
}

engine::Routine SimpleHttp::GetRoutine(std::shared_ptr<HttpInfo> info) {
    // Stored in the member because Update needs the time-out and both endings need the callback.
    m_info = std::move(info);
    Send(engine::WebRequest::Get(m_info->url));
    co_await WaitForAnswer();
    Complete();
}

engine::Routine SimpleHttp::PostRoutine(std::shared_ptr<HttpInfo> info) {
    m_info = std::move(info);
    Send(engine::WebRequest::Post(m_info->url, BuildForm(m_info->formData)));
    co_await WaitForAnswer();
    Complete();
}

engine::Routine SimpleHttp::WaitForAnswer() {
    // At least one frame, even for a transfer the worker ended at once (a refused connection):
    // the callback never runs inside the call that made the request.
    do {
        co_await engine::NextFrame{};
    } while (!m_www->isDone());
}

// The size limit has to be set before the transfer starts. m_www is filled last, and the wait that
// follows reads it, so each routine calls Send first.
void SimpleHttp::Send(std::shared_ptr<engine::WebRequest> request) {
    request->SetMaxResponseBytes(engine::Application::config().http.maxResponseBytes);
    request->SendWebRequest();
    m_www = std::move(request);
}

// Runs after the wait, on success and on a failed transfer alike; the callback gets the request
// and reads the outcome from it. An exception from the callback is logged here and does not reach
// the routine, so the object is still destroyed.
void SimpleHttp::Complete() {
    try {
        if (m_info && m_info->callbackDel) {
            m_info->callbackDel(m_www);
            m_info->callbackDel = nullptr;
        }
        m_info.reset();
        if (m_www) m_www->Dispose();
    } catch (const std::exception& e) {
        LogCompleteFailure(e.what());
    } catch (...) {
        LogCompleteFailure("unknown exception");
    }
    m_www.reset();
    engine::Object::DestroyImmediate(gameObject());
}

void SimpleHttp::Update() {
    // The clock starts only when the request has been sent. With a time-out of 10 and frames of
    // 0.25 s the fortieth update ends it; a time-out of zero ends it at the first.
    if (!m_info || !m_www) return;
    m_during += static_cast<float>(engine::Time::deltaTime());
    if (m_during >= m_info->timeOut) TimeOut();
}

void SimpleHttp::TimeOut() {
    try {
        // Ends the transfer before the callback learns of the time-out.
        m_www->Dispose();
        if (m_info->callbackDel) {
            // The callback is owned by m_info, so it moves to a local before m_info is released;
            // otherwise it would be destroyed before the call. With m_info already empty, Update
            // does nothing if it is entered again meanwhile.
            Callback callback = std::move(m_info->callbackDel);
            m_info->callbackDel = nullptr;
            m_info.reset();
            callback(nullptr);
        }
    } catch (const std::exception& e) {
        Logger::LogError(FailureText("http timeout callback got exception ", e.what()));
    } catch (...) {
        Logger::LogError(FailureText("http timeout callback got exception ", "unknown exception"));
    }
    // Still needed when there was no callback, or when an exception came before the release above.
    m_info.reset();
    m_www.reset();
    // Destroying the object stops the step routine, so Complete never runs for this request.
    engine::Object::DestroyImmediate(gameObject());
}
