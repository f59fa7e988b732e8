// JSON documents (scenes, object templates) from arbitrary text: a document that parses must
// write out as JSON that parses back to the same text, and goes through the template reader too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Value.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Value value;
    std::string error;
    if (engine::Value::ParseJson(text, value, &error)) {
        const std::string json = value.ToJson();
        engine::Value back;
        if (!engine::Value::ParseJson(json, back, &error)) fuzz::Fail("written JSON does not parse back");
        if (back.ToJson() != json) fuzz::Fail("written JSON reads back different");
        value.ToJson(true);
    } else if (!value.IsNull() || error.empty()) {
        fuzz::Fail("a refused document is not null with a reason");
    }
    engine::ObjectTemplate::FromJson("fuzz", text);
    return 0;
}
