// Audio clips from arbitrary bytes, as a bundle's AudioClip asset would hold them: a clip always
// comes back (empty when the bytes are not sound), its samples are finite and within -1..1, and
// its length stays within the decode limit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioMixer.h"
#include "fuzz/FuzzEngine.h"

// libsndfile's Ogg Vorbis reader leaks its codec state when a file's headers are malformed (a
// few KiB per such file, inside the Debian libraries); that is not ours to find here.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    engine::AudioDecodeLimits limits;
    limits.maxClipSeconds = 20;  // keeps a run's memory bounded; the check below is the property
    auto clip = engine::AudioDecoder::MakeClip("fuzz", std::span(data, size), limits);
    if (!clip) fuzz::Fail("no clip");
    if (clip->channels() != 1 && clip->channels() != 2) fuzz::Fail("channels other than 1 or 2");
    // Resampling a clip at the limit up to 48 kHz may add a frame or so.
    if (clip->length() > limits.maxClipSeconds + 0.01) fuzz::Fail("clip longer than the decode limit");
    for (float v : clip->data())
        if (!std::isfinite(v) || v < -1.0f || v > 1.0f) fuzz::Fail("sample outside -1..1");
    return 0;
}
