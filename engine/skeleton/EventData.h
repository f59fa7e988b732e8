#pragma once
// engine::spine::EventData and Event: a named event of a skeleton with its default payload (an
// integer, a float and a string), and one firing of it at a time of an animation, with the
// payload the key gives.
#include <memory>
#include <string>

namespace engine::spine {

struct EventData : std::enable_shared_from_this<EventData> {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

}  // namespace engine::spine
