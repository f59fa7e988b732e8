// Synthesises the demo's sounds: two looping music tracks (Ogg Vorbis) and a click (WAV), made of
// plain sine voices with soft envelopes, so they are ours to ship. Not part of the build; run
//   g++ -std=c++20 -O2 make_sounds.cpp -lsndfile -o /tmp/make_sounds && /tmp/make_sounds OUT_DIR
// to write OUT_DIR/Music/intro.ogg, OUT_DIR/Music/main.ogg and OUT_DIR/Sfx/click.wav.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Note {
    double start, length, hz, gain;
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A voice: sine with a little second harmonic, 10 ms attack and an exponential release.
std::vector<float> Render(const std::vector<Note>& notes, double seconds, int rate, double pan) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(frames * 2, 0.0f);
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * rate);
        const auto count = static_cast<std::size_t>(n.length * rate);
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / n.length);
            const double w = 2 * std::numbers::pi * n.hz * t;
            const double v = n.gain * env * (std::sin(w) + 0.2 * std::sin(2 * w));
            out[2 * (first + i)] += static_cast<float>(v * (1 - pan));
            out[2 * (first + i) + 1] += static_cast<float>(v * (1 + pan));
        }
    }
    return out;
}

bool Write(const std::filesystem::path& path, int format, int rate, int channels, const std::vector<float>& samples) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr)), false;
    double quality = 0.3;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
    return true;
}

// Eight seconds in A minor: a slow arpeggio over a held bass.
std::vector<float> Intro(int rate) {
    std::vector<Note> notes;
    const int chord[] = {57, 60, 64, 69, 64, 60};
    for (int bar = 0; bar < 4; ++bar) {
        const int root = bar % 2 == 0 ? 45 : 41;  // A, F
        notes.push_back({bar * 2.0, 2.0, Midi(root), 0.18});
        for (int k = 0; k < 6; ++k)
            notes.push_back({bar * 2.0 + k / 3.0, 0.9, Midi(chord[k] - (bar % 2 == 0 ? 0 : 4)), 0.12});
    }
    return Render(notes, 8.0, rate, -0.1);
}

// Eight seconds in C major, brighter and quicker.
std::vector<float> Main(int rate) {
    std::vector<Note> notes;
    const int melody[] = {72, 74, 76, 79, 76, 74, 72, 67, 69, 72, 74, 76, 74, 72, 71, 72};
    const int bass[] = {48, 55, 53, 55};
    for (int i = 0; i < 16; ++i) notes.push_back({i * 0.5, 0.45, Midi(melody[i]), 0.14});
    for (int b = 0; b < 4; ++b) notes.push_back({b * 2.0, 1.9, Midi(bass[b]), 0.2});
    return Render(notes, 8.0, rate, 0.1);
}

// 60 ms: a falling blip.
std::vector<float> Click(int rate) {
    const auto frames = static_cast<std::size_t>(0.06 * rate);
    std::vector<float> out(frames);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * std::numbers::pi * (2400 - 16000 * t) / rate;
        out[i] = static_cast<float>(0.5 * std::exp(-t / 0.012) * std::sin(phase));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return std::fprintf(stderr, "usage: make_sounds OUT_DIR\n"), 2;
    const std::filesystem::path out = argv[1];
    const int ogg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    bool ok = Write(out / "Music/intro.ogg", ogg, 44100, 2, Intro(44100));
    ok = Write(out / "Music/main.ogg", ogg, 44100, 2, Main(44100)) && ok;
    ok = Write(out / "Sfx/click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, Click(48000)) && ok;
    return ok ? 0 : 1;
}
