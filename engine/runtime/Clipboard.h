#pragma once
// engine::Clipboard: the text that copy, cut and paste share. With SDL's video running (a
// window) it is the desktop's clipboard; headless it is kept in the process. Main thread only.
#include <string>

namespace engine {

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& text);
    // Forgets the text kept in the process (engine reset).
    static void Reset();
};

}  // namespace engine
