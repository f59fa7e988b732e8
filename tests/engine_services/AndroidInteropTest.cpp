/*
 * Runs SDK calls against an activity scripted in app.json and follows the messages those calls
 * send back to a scene object. Configure loads the script, AndroidInterop::CurrentActivity gives
 * the activity, and a successful call puts its callbacks in the SceneMessages queue. A drain, made
 * by hand through StepFrames or by Engine::Step once PlatformServices is attached, counts the
 * delays down and delivers what is due to the components of the named object. The queue, the
 * receiver table, the dispatcher and the push states are static, so tests undo what they add to
 * them.
 */
#include "engine/platform/AndroidInterop.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/GameObject.h"
#include "engine/platform/MessageReceivers.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PushNotifications.h"
#include "engine/platform/SceneMessages.h"
#include "engine/platform/ScriptedActivity.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AndroidInterop;
using engine::Application;
using engine::GameObject;
using engine::SceneMessages;
using testsupport::TempDir;

// A listener component answering two methods through registered handlers.
class SdkListener : public engine::Component {
    ENGINE_TYPE(SdkListener, engine::Component)
public:
    // The prefix tells which handler ran, so one vector shows both the content and the order of
    // deliveries across handlers.
    void OnLogin(const std::string& message) { received.push_back("login:" + message); }
    void OnPay(const std::string& message) { received.push_back("pay:" + message); }
    std::vector<std::string> received;
};

// A component answering through its own message hook.
class HookListener : public engine::Component {
    ENGINE_TYPE(HookListener, engine::Component)
public:
    bool OnMessage(std::string_view method, const engine::Value& argument) override {
        // Returning false leaves other names unhandled and unrecorded, so this component stays
        // silent for messages meant for its neighbours.
        if (method != "PayCallback") return false;
        received.push_back("hook:" + argument.AsString());
        return true;
    }
    std::vector<std::string> received;
};

// Gives each test a live object named AndroidSDKListener with an SdkListener on it, which is the
// receiver name used by the scripts and sends below. Handlers are registered for the type, so a
// test that registers more must take them away itself; TearDown only handles the object and the
// queue.
class AndroidInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the object is created, so that the object belongs to the engine state the
        // test will run with.
        engine::Engine::Reset();
        engine::MessageReceivers::Register<SdkListener>("LoginCallback", &SdkListener::OnLogin);
        engine::MessageReceivers::Register<SdkListener>("PayCallback", &SdkListener::OnPay);
        object = GameObject::Create("AndroidSDKListener");
        listener = object->AddComponent<SdkListener>();
        handle = engine::Ref<GameObject>::FromThis(object);
    }
    void TearDown() override {
        // A test may already have destroyed the object. The handle then gives null, while the raw
        // pointer would be dangling and lead to a second destroy.
        if (GameObject* live = handle.Get()) GameObject::DestroyImmediate(live);
        // Messages still waiting would otherwise reach the next test's object, which has the same
        // name.
        SceneMessages::Clear();
    }

    // The file must be written before Application::Configure, which reads app.json from the first
    // folder. The next two paths are the persistent and the cache folder, both inside the
    // temporary folder.
    void Configure(const std::string& appJson) {
        dir.Write("app.json", appJson);
        Application::Configure({dir.path(), dir / "p", dir / "c", {}});
    }
    // One drain stands for one frame of message time. Nothing else of the frame loop runs, so
    // delays can be counted exactly without stepping the engine.
    void StepFrames(int n) {
        for (int i = 0; i < n; ++i) SceneMessages::Drain();
    }

    testsupport::TempDir dir;
    GameObject* object = nullptr;
    // Can still be asked after the object is destroyed, which object and listener cannot.
    engine::Ref<GameObject> handle;
    // Lives and dies with object; don't read it once a test has destroyed that object.
    SdkListener* listener = nullptr;
};

TEST_F(AndroidInteropTest, WithoutSdkSectionThereIsNoActivity) {
    Configure(R"({"identifier": "com.example.nosdk"})");
    EXPECT_EQ(AndroidInterop::CurrentActivity(), nullptr);
}

TEST_F(AndroidInteropTest, ScriptedActivityAnswersFailsAndRecordsCalls) {
    // A bare string is short for an answer. An empty entry such as DoInit makes the method exist
    // and succeed without a value, while a method that isn't listed at all fails.
    Configure(R"({"sdk": {"methods": {
        "GetSdkDeviceId": "device-7",
        "GetMetaData": {"answer": "meta of {0} and {1}, {2} and {x} stay"},
        "DoInit": {},
        "DoPay": {"error": "pay refused for {0}"}
    }}})");
    auto activity = AndroidInterop::CurrentActivity();
    ASSERT_NE(activity, nullptr);

    struct Case {
        const char* method;
        std::vector<std::string> args;
        // Chooses CallString over Call. The second case shows why it matters: Call succeeds on a
        // method that has an answer but returns no value.
        bool wantsString;
        bool ok;
        std::optional<std::string> value;
        std::string error;
    };
    // Placeholders are filled by argument index: with CHANNEL and x, {0} and {1} are replaced, {2}
    // has no argument and {x} is not an index, so both stay as written. Error texts are filled the
    // same way, giving "pay refused for order-1".
    const Case cases[] = {
        {"GetSdkDeviceId", {}, true, true, "device-7", ""},
        {"GetSdkDeviceId", {}, false, true, std::nullopt, ""},
        {"GetMetaData", {"CHANNEL", "x"}, true, true, "meta of CHANNEL and x, {2} and {x} stay", ""},
        {"DoInit", {}, true, true, std::nullopt, ""},
        {"DoPay", {"order-1"}, false, false, std::nullopt, "pay refused for order-1"},
        {"GetSdkUDId",
         {},
         true,
         false,
         std::nullopt,
         "java.lang.NoSuchMethodError: no method with name='GetSdkUDId' in class Lcom/gameshell/player/GameActivity;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        auto result = c.wantsString ? activity->CallString(c.method, c.args) : activity->Call(c.method, c.args);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(result.error, c.error);
    }
    // The record of calls belongs to the scripted class and not to the interface, hence the cast.
    auto* scripted = dynamic_cast<engine::ScriptedActivity*>(activity.get());
    ASSERT_NE(scripted, nullptr);
    // Failed calls are recorded too: six cases give six entries, including the refused payment and
    // the unknown method.
    ASSERT_EQ(scripted->calls().size(), std::size(cases));
    EXPECT_EQ(scripted->calls()[2].method, "GetMetaData");
    EXPECT_EQ(scripted->calls()[2].args, (std::vector<std::string>{"CHANNEL", "x"}));
}

TEST_F(AndroidInteropTest, CallbacksArriveOnTheirFrameInOrder) {
    Configure(R"({"sdk": {"methods": {
        "DoLogin": {"callbacks": [
            {"object": "AndroidSDKListener", "method": "LoginCallback", "message": "uid=7", "delayFrames": 3},
            {"object": "AndroidSDKListener", "method": "PayCallback", "message": "first", "delayFrames": 1},
            {"object": "AndroidSDKListener", "method": "LoginCallback", "message": "again", "delayFrames": 3}
        ]},
        "DoPay": {"error": "refused", "callbacks": [
            {"object": "AndroidSDKListener", "method": "PayCallback", "message": "never"}
        ]}
    }}})");
    auto activity = AndroidInterop::CurrentActivity();
    ASSERT_NE(activity, nullptr);
    // Made before the login on purpose: had the refused call queued its message, "never" would be
    // delivered among the login callbacks and break the exact comparisons below.
    EXPECT_FALSE(activity->Call("DoPay", {"order"}).ok);
    EXPECT_TRUE(activity->Call("DoLogin", {}).ok);
    EXPECT_TRUE(listener->received.empty());  // nothing is delivered inside the call

    // Delays count drains from the call. The message with delay 1 arrives in the first drain
    // although it is listed second, the second drain brings nothing, and the third brings both
    // messages with delay 3 in the order the script lists them.
    StepFrames(1);
    EXPECT_EQ(listener->received, std::vector<std::string>{"pay:first"});
    StepFrames(1);
    EXPECT_EQ(listener->received.size(), 1u);
    StepFrames(1);
    EXPECT_EQ(listener->received, (std::vector<std::string>{"pay:first", "login:uid=7", "login:again"}));
    // Further drains must not repeat a delivered message.
    StepFrames(5);
    EXPECT_EQ(listener->received.size(), 3u);
    EXPECT_EQ(SceneMessages::PendingCount(), 0u);
}

// The frame loop delivers: a login callback three frames after the call, in Update order.
TEST_F(AndroidInteropTest, FrameLoopDeliversCallbacksEarlyInTheFrame) {
    Configure(R"({"sdk": {"methods": {"DoLogin": {"callbacks": [
        {"object": "AndroidSDKListener", "method": "LoginCallback", "message": "uid=9", "delayFrames": 3}]}}}})");
    engine::PlatformServices::Attach();
    engine::PlatformServices::Attach();  // attaching again delivers nothing twice
    ASSERT_TRUE(AndroidInterop::CurrentActivity()->Call("DoLogin", {}).ok);
    // If the second Attach added another drain per step, the count of 3 would be used up during
    // the second step, and the check for frame 2 would fail.
    for (int frame = 1; frame <= 2; ++frame) {
        engine::Engine::Step(0.016);
        EXPECT_TRUE(listener->received.empty()) << frame;
    }
    engine::Engine::Step(0.016);
    EXPECT_EQ(listener->received, std::vector<std::string>{"login:uid=9"});
    engine::Engine::Step(0.016);
    EXPECT_EQ(listener->received.size(), 1u);
}

TEST_F(AndroidInteropTest, UndeliverableMessagesAreDroppedNotKept) {
    // Neither an unknown object nor an unknown method may stop the drain: the valid message sent
    // after them still arrives, and the queue ends up empty.
    SceneMessages::Send("NoSuchObject", "LoginCallback", "x");
    SceneMessages::Send("AndroidSDKListener", "NoSuchMethod", "x");
    SceneMessages::Send("AndroidSDKListener", "LoginCallback", "ok");
    StepFrames(1);
    EXPECT_EQ(listener->received, std::vector<std::string>{"login:ok"});
    EXPECT_EQ(SceneMessages::PendingCount(), 0u);

    // An inactive object is not found; a destroyed one gets nothing either.
    object->SetActive(false);
    SceneMessages::Send("AndroidSDKListener", "LoginCallback", "inactive");
    StepFrames(1);
    EXPECT_EQ(listener->received.size(), 1u);
    SceneMessages::Send("AndroidSDKListener", "LoginCallback", "late");
    // The object goes while a message for it is queued, so the drain meets a name without an
    // object. From here on object and listener dangle, and only handle may be asked.
    GameObject::DestroyImmediate(object);
    StepFrames(1);
    EXPECT_TRUE(handle.IsNull());
}

TEST_F(AndroidInteropTest, EveryComponentOfTheObjectHearsTheMessage) {
    // PayCallback is known to both components and must be heard by both; handling by one doesn't
    // end the delivery. LoginCallback is refused by the hook, so only the listener records it.
    auto* hook = object->AddComponent<HookListener>();
    SceneMessages::Send("AndroidSDKListener", "PayCallback", "paid");
    SceneMessages::Send("AndroidSDKListener", "LoginCallback", "only registered");
    StepFrames(1);
    EXPECT_EQ(listener->received, (std::vector<std::string>{"pay:paid", "login:only registered"}));
    EXPECT_EQ(hook->received, std::vector<std::string>{"hook:paid"});
}

// A handler that destroys its own object, then a message for it in the same drain.
TEST_F(AndroidInteropTest, ReceiverDestroyedByAHandlerIsSkipped) {
    // Registered by type name, so the handler receives a plain Object and has to cast it to reach
    // the owning game object.
    engine::MessageReceivers::Register("SdkListener", "Quit", [](engine::Object& receiver, const std::string&) {
        GameObject::DestroyImmediate(static_cast<engine::Component&>(receiver).gameObject());
    });
    SceneMessages::Send("AndroidSDKListener", "Quit", "");
    // Due in the same drain as Quit, so delivery has to notice that the receiver vanished a moment
    // earlier instead of using a pointer found before.
    SceneMessages::Send("AndroidSDKListener", "LoginCallback", "after");
    StepFrames(1);
    EXPECT_TRUE(handle.IsNull());
    engine::MessageReceivers::Unregister("SdkListener", "Quit");
}

TEST_F(AndroidInteropTest, MessageSentWhileDrainingWaitsForTheNextFrame) {
    engine::MessageReceivers::Register("SdkListener", "Chain", [](engine::Object& receiver, const std::string& m) {
        static_cast<SdkListener&>(receiver).received.push_back("chain:" + m);
        // Each delivery sends a successor. If a drain also took messages added while it runs, this
        // chain would keep it busy without end; instead "a" arrives in the first drain and "a+" in
        // the second.
        SceneMessages::Send("AndroidSDKListener", "Chain", m + "+", 1);
    });
    SceneMessages::Send("AndroidSDKListener", "Chain", "a");
    StepFrames(1);
    EXPECT_EQ(listener->received, std::vector<std::string>{"chain:a"});
    StepFrames(1);
    EXPECT_EQ(listener->received, (std::vector<std::string>{"chain:a", "chain:a+"}));
    // The second delivery has left "a++" in the queue, so both the handler and the waiting message
    // have to be removed.
    engine::MessageReceivers::Unregister("SdkListener", "Chain");
    SceneMessages::Clear();
}

// The phone's side sends from threads of its own; the main thread drains meanwhile.
TEST_F(AndroidInteropTest, MessagesFromOtherThreadsAllArriveInSendOrderPerThread) {
    constexpr int PER_THREAD = 200;
    std::vector<std::string> seen;
    // The dispatcher runs inside Drain, which only the main thread calls here, so seen needs no
    // lock even though the senders run in parallel.
    SceneMessages::SetDispatcher([&](const engine::SceneMessage& m) {
        seen.push_back(m.method + m.message);
        return true;
    });
    std::vector<std::thread> senders;
    for (const char* name : {"A", "B"}) {
        // Captures the pointer by value because the loop variable ends with each pass; the string
        // literal it points to lives on.
        senders.emplace_back([name] {
            for (int i = 0; i < PER_THREAD; ++i) SceneMessages::Send("AndroidSDKListener", name, std::to_string(i));
        });
    }
    // Runs until 2 * 200 = 400 messages are seen, so draining overlaps with sending. Yielding
    // gives the senders a chance to go on.
    while (seen.size() < 2 * PER_THREAD) {
        SceneMessages::Drain();
        if (seen.size() < 2 * PER_THREAD) std::this_thread::yield();
    }
    for (auto& sender : senders) sender.join();
    // The dispatcher holds a reference to seen, so it must be removed before seen goes out of
    // scope.
    SceneMessages::SetDispatcher({});
    // How A and B interleave is up to the scheduler, so each sender is checked alone: its entries
    // must read 0, 1, 2 and so on, and next must end at 200, which rules out losses and repeats.
    for (const char* name : {"A", "B"}) {
        int next = 0;
        for (const std::string& entry : seen) {
            if (entry[0] == name[0]) {
                EXPECT_EQ(entry.substr(1), std::to_string(next++));
            }
        }
        EXPECT_EQ(next, PER_THREAD);
    }
}

TEST_F(AndroidInteropTest, CustomDispatcherReplacesSceneDelivery) {
    std::vector<std::string> seen;
    SceneMessages::SetDispatcher([&](const engine::SceneMessage& m) {
        seen.push_back(m.objectName + "." + m.method + "(" + m.message + ")");
        return true;
    });
    // No object has this name, yet the message arrives: with a dispatcher set, names aren't looked
    // up in the scene. The delay still holds, so two drains are needed.
    SceneMessages::Send("Anything", "Method", "text", 2);
    StepFrames(2);
    SceneMessages::SetDispatcher({});
    EXPECT_EQ(seen, std::vector<std::string>{"Anything.Method(text)"});
    EXPECT_TRUE(listener->received.empty());
}

TEST(PushNotifications, KeepsItsStates) {
    using engine::PushNotifications;
    // The states are static and may be left over from earlier tests.
    PushNotifications::Reset();
    EXPECT_FALSE(PushNotifications::isInitialised());
    EXPECT_FALSE(PushNotifications::IsPushStopped());

    PushNotifications::Init("AndroidSDKListener");
    PushNotifications::SetDebugMode(true);
    EXPECT_TRUE(PushNotifications::isInitialised());
    EXPECT_TRUE(PushNotifications::isDebugMode());
    EXPECT_EQ(PushNotifications::receiverObjectName(), "AndroidSDKListener");

    // Stop and resume are each called twice in a row to show that they set a state and don't
    // toggle it.
    const struct {
        void (*op)();
        bool stopped;
    } steps[] = {{PushNotifications::StopPush, true},
                 {PushNotifications::StopPush, true},
                 {PushNotifications::ResumePush, false},
                 {PushNotifications::ResumePush, false},
                 {PushNotifications::StopPush, true}};
    for (const auto& step : steps) {
        step.op();
        EXPECT_EQ(PushNotifications::IsPushStopped(), step.stopped);
    }

    // A new run starts fresh.
    testsupport::TempDir dir;
    // The last step left push stopped, and debug mode and the receiver are set, so the checks
    // below can only pass if Configure resets the push states.
    Application::Configure({dir.path(), dir / "p", dir / "c", {}});
    EXPECT_FALSE(PushNotifications::isInitialised());
    EXPECT_FALSE(PushNotifications::IsPushStopped());
    EXPECT_FALSE(PushNotifications::isDebugMode());
}

}  // namespace
