#pragma once
// engine::SignalTrack: markers that emit a named signal when the playing time passes them. A
// signal goes to the director's signal listeners (code and Lua) and, as a message, to the bound
// scene object (GameObject::SendMessage with the signal's name). A retroactive marker also fires
// when play starts past it; an emitOnce marker fires once per played graph. Scrubbing (Evaluate
// without playing) emits nothing.
#include <string>
#include <vector>

#include "engine/timeline/TrackAsset.h"

namespace engine {

struct SignalMarker {
    double time = 0;
    std::string signal;
    bool retroactive = false;
    bool emitOnce = false;
};

class SignalTrack : public TrackAsset {
public:
    std::vector<SignalMarker> markers;

    const char* TrackTypeName() const override { return "SignalTrack"; }
    std::unique_ptr<TrackMixer> CreateMixer() const override;
    double End() const override;
};

}  // namespace engine
