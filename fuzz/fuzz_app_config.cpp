// app.json from arbitrary text: whatever it holds, the settings come out in range and every
// section kept as text parses as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/runtime/AppConfig.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const auto config = engine::AppConfig::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (config.screenWidth <= 0 || config.screenHeight <= 0 ||
        config.screenWidth > engine::AppConfig::MAX_SCREEN_SIDE ||
        config.screenHeight > engine::AppConfig::MAX_SCREEN_SIDE) {
        fuzz::Fail("screen size out of range");
    }
    for (const std::string& name : config.SectionNames()) {
        const auto section = config.SectionText(name);
        engine::Value value;
        if (!section || !engine::Value::ParseJson(*section, value)) fuzz::Fail("a kept section is not JSON");
    }
    return 0;
}
