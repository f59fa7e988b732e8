#pragma once
// NoticeAutoConfirm: answers the notice dialog in an unattended run (`gameshell run
// --auto-confirm`). Once a notice has been up for a number of frames (so screenshots show it),
// it clicks the notice's first used button, left to right, through the event system, as a
// player would, and logs which notice it answered. Main thread only.
namespace tools {

class NoticeAutoConfirm {
public:
    static constexpr int DEFAULT_DELAY_FRAMES = 30;

    // Adds the frame callback; returns its id (Engine::RemoveFrameCallback).
    static int Attach(int delayFrames = DEFAULT_DELAY_FRAMES);
};

}  // namespace tools
