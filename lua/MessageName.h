#pragma once
// MessageName: the event names the shell itself defines; the Lua game defines its own.
class MessageName {
public:
    static constexpr const char* MN_TEST_MSG = "TestMsg";
};
