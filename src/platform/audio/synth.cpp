#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/audio/audio_clip.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

constexpr double kTau = 6.283185307179586;

// Deterministic noise: the same clips on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_State(seed * 2654435761u + 1u) {}
    float Next() {
        m_State = m_State * 1664525u + 1013904223u;
        return static_cast<float>(m_State >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t m_State;
};

struct Builder {
    int rate;
    std::vector<float> s;
    Builder(int sampleRate, double seconds)
        : rate(sampleRate), s(static_cast<size_t>(seconds * sampleRate)) {}
    double T(size_t i) const { return static_cast<double>(i) / rate; }
    double Length() const { return static_cast<double>(s.size()) / rate; }
};

float Env(double t, double attack, double length) {
    if (t < 0 || t > length) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::pow(1.0 - (t - attack) / (length - attack), 2.0));
}

double Triangle(double phase) { return 2.0 * std::fabs(2.0 * (phase - std::floor(phase + 0.5))) - 1.0; }
double Square(double phase, double duty = 0.5) { return phase - std::floor(phase) < duty ? 1.0 : -1.0; }

// A frequency sweep from f0 to f1 Hz over the clip, shaped by `wave`.
void Sweep(Builder& b, double f0, double f1, double attack, float gain,
           const std::function<double(double)>& wave) {
    double phase = 0;
    const double len = b.Length();
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = b.T(i);
        const double f = f0 * std::pow(f1 / f0, t / len);
        phase += f / b.rate;
        b.s[i] += static_cast<float>(wave(phase)) * Env(t, attack, len) * gain;
    }
}

// Noise through a one-pole low-pass; `cutoff` in Hz.
void NoiseBurst(Builder& b, uint32_t seed, double cutoff0, double cutoff1, double attack, float gain) {
    Noise n(seed);
    float lp = 0;
    const double len = b.Length();
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = b.T(i);
        const double cutoff = cutoff0 + (cutoff1 - cutoff0) * (t / len);
        const float k = static_cast<float>(1.0 - std::exp(-kTau * cutoff / b.rate));
        lp += (n.Next() - lp) * k;
        b.s[i] += lp * Env(t, attack, len) * gain;
    }
}

void Normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Note {
    double beat;
    double length;  // beats
    int midi;
};

struct Tune {
    double bpm;
    int bars;  // of four beats
    std::vector<Note> lead, bass;
    std::function<double(double)> leadWave;
    bool drums;
};

void Voice(Builder& b, const Note& n, double beatSeconds, float gain,
           const std::function<double(double)>& wave, double release) {
    const double start = n.beat * beatSeconds;
    const double len = n.length * beatSeconds;
    const double f = NoteHz(n.midi);
    const auto i0 = static_cast<size_t>(start * b.rate);
    const auto i1 = std::min(b.s.size(), static_cast<size_t>((start + len + release) * b.rate));
    for (size_t i = i0; i < i1; ++i) {
        const double t = static_cast<double>(i - i0) / b.rate;
        float env = t < 0.01 ? static_cast<float>(t / 0.01) : 1.0f;
        env *= static_cast<float>(std::exp(-t * 2.2));
        if (t > len) env *= static_cast<float>(std::max(0.0, 1.0 - (t - len) / release));
        b.s[i] += static_cast<float>(wave(f * t)) * env * gain;
    }
}

std::vector<float> RenderTune(const Tune& tune, int rate) {
    const double beat = 60.0 / tune.bpm;
    Builder b(rate, beat * 4 * tune.bars);
    for (const Note& n : tune.lead) Voice(b, n, beat, 0.30f, tune.leadWave, 0.08);
    const auto bassWave = [](double p) { return std::sin(kTau * p) * 0.8 + Triangle(p * 2) * 0.2; };
    for (const Note& n : tune.bass) Voice(b, n, beat, 0.36f, bassWave, 0.05);
    if (tune.drums) {
        Noise noise(77);
        const auto beats = static_cast<int>(tune.bars * 4);
        for (int k = 0; k < beats * 2; ++k) {
            const auto i0 = static_cast<size_t>(k * beat * 0.5 * rate);
            const bool kick = k % 4 == 0;
            const double len = kick ? 0.16 : 0.05;
            for (size_t i = i0; i < std::min(b.s.size(), i0 + static_cast<size_t>(len * rate)); ++i) {
                const double t = static_cast<double>(i - i0) / rate;
                const float env = static_cast<float>(std::pow(1.0 - t / len, 3.0));
                b.s[i] += kick ? static_cast<float>(std::sin(kTau * (55.0 * t + 90.0 * t * (1 - t / len)))) *
                                     env * 0.5f
                               : noise.Next() * env * 0.07f;
            }
        }
    }
    // Fade the last few milliseconds so the loop point does not click.
    const size_t fade = static_cast<size_t>(0.004 * rate);
    for (size_t i = 0; i < fade && i < b.s.size(); ++i)
        b.s[b.s.size() - 1 - i] *= static_cast<float>(i) / fade;
    Normalize(b.s, 0.8f);
    return b.s;
}

// A tune from a melody string of (degree, beats) over a scale, and a bass line of chord roots per bar.
std::vector<Note> Melody(const std::vector<std::pair<int, double>>& steps, const std::vector<int>& scale,
                         int root) {
    std::vector<Note> notes;
    double beat = 0;
    for (auto [degree, len] : steps) {
        if (degree >= 0) {
            const int octave = degree / static_cast<int>(scale.size());
            const int midi = root + scale[degree % scale.size()] + 12 * octave;
            notes.push_back({beat, len * 0.9, midi});
        }
        beat += len;
    }
    return notes;
}

std::vector<Note> Bass(const std::vector<int>& roots, int notesPerBar) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < roots.size(); ++bar)
        for (int k = 0; k < notesPerBar; ++k) {
            const double len = 4.0 / notesPerBar;
            notes.push_back({bar * 4.0 + k * len, len * 0.8, roots[bar] + (k % 2 == 1 ? 7 : 0)});
        }
    return notes;
}

Tune PlainsTune() {
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    Tune t;
    t.bpm = 112;
    t.bars = 4;
    t.lead = Melody({{7, 1},
                     {9, 0.5},
                     {11, 0.5},
                     {9, 1},
                     {7, 1},
                     {8, 1},
                     {9, 1},
                     {7, 2},
                     {4, 1},
                     {5, 0.5},
                     {7, 0.5},
                     {8, 1},
                     {9, 1},
                     {8, 1},
                     {7, 1},
                     {6, 2}},
                    major, 60);
    t.bass = Bass({48, 53, 55, 48}, 4);
    t.leadWave = [](double p) { return Triangle(p) * 0.8 + Square(p, 0.25) * 0.12; };
    t.drums = true;
    return t;
}

Tune WoodsTune() {
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    Tune t;
    t.bpm = 92;
    t.bars = 4;
    t.lead = Melody({{4, 0.5},
                     {7, 0.5},
                     {9, 1},
                     {8, 0.5},
                     {7, 0.5},
                     {4, 2},
                     {-1, 0.5},
                     {5, 0.5},
                     {6, 1},
                     {7, 1},
                     {4, 1},
                     {2, 1},
                     {3, 0.5},
                     {4, 0.5},
                     {2, 1},
                     {0, 2}},
                    minor, 57);
    t.bass = Bass({45, 41, 43, 40}, 2);
    // A plucked string: bright at the start, fading harmonics.
    t.leadWave = [](double p) {
        return std::sin(kTau * p) * 0.7 + std::sin(kTau * p * 2) * 0.2 + std::sin(kTau * p * 3) * 0.1;
    };
    t.drums = false;
    return t;
}

Tune OlympiaTune() {
    const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
    Tune t;
    t.bpm = 100;
    t.bars = 4;
    t.lead = Melody({{7, 1.5},
                     {8, 0.5},
                     {9, 1},
                     {11, 1},
                     {10, 2},
                     {9, 1},
                     {7, 1},
                     {8, 1},
                     {9, 0.5},
                     {8, 0.5},
                     {7, 1},
                     {5, 1},
                     {7, 3},
                     {-1, 1}},
                    dorian, 62);
    t.bass = Bass({50, 48, 46, 45}, 2);
    // A bell: inharmonic partials.
    t.leadWave = [](double p) {
        return std::sin(kTau * p) * 0.6 + std::sin(kTau * p * 2.76) * 0.25 + std::sin(kTau * p * 5.4) * 0.15;
    };
    t.drums = true;
    return t;
}

}  // namespace

AudioClip SynthesizeClip(const std::string& name, int rate) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    const auto sine = [](double p) { return std::sin(kTau * p); };
    if (name == "Jump") {
        Builder b(rate, 0.18);
        Sweep(b, 330, 760, 0.005, 0.6f, [](double p) { return Triangle(p) * 0.8 + Square(p, 0.3) * 0.2; });
        clip.samples = std::move(b.s);
    } else if (name == "Land") {
        Builder b(rate, 0.14);
        Sweep(b, 140, 55, 0.002, 0.7f, sine);
        NoiseBurst(b, 3, 900, 200, 0.001, 0.5f);
        clip.samples = std::move(b.s);
    } else if (name == "Footstep1" || name == "Footstep2") {
        Builder b(rate, 0.07);
        NoiseBurst(b, name == "Footstep1" ? 5 : 6, 1800, 400, 0.001, 0.8f);
        Sweep(b, name == "Footstep1" ? 110 : 95, 60, 0.001, 0.4f, sine);
        clip.samples = std::move(b.s);
    } else if (name == "Slide") {
        // A scrape that loops: steady filtered noise with a slow wobble, no fade at the ends.
        Builder b(rate, 0.6);
        Noise n(9);
        float lp = 0, lp2 = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            lp += (n.Next() - lp) * 0.25f;
            lp2 += (lp - lp2) * 0.25f;
            const double wobble = 0.8 + 0.2 * std::sin(kTau * 5.0 * b.T(i));
            b.s[i] = (lp - lp2) * static_cast<float>(wobble);
        }
        clip.samples = std::move(b.s);
    } else if (name == "Death") {
        Builder b(rate, 0.75);
        double phase = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const double t = b.T(i);
            const double f = 620.0 * std::pow(0.22, t / 0.75) * (1.0 + 0.04 * std::sin(kTau * 9 * t));
            phase += f / rate;
            b.s[i] =
                static_cast<float>(Square(phase, 0.4) * 0.5 + Triangle(phase) * 0.5) * Env(t, 0.01, 0.75);
        }
        clip.samples = std::move(b.s);
    } else if (name == "Throw") {
        Builder b(rate, 0.16);
        NoiseBurst(b, 12, 600, 3500, 0.05, 0.9f);
        clip.samples = std::move(b.s);
    } else if (name == "Collect") {
        Builder b(rate, 0.32);
        Builder hi(rate, 0.22);
        Sweep(b, NoteHz(84), NoteHz(84), 0.003, 0.5f, sine);
        Sweep(hi, NoteHz(91), NoteHz(91), 0.003, 0.5f, sine);
        const auto offset = static_cast<size_t>(0.08 * rate);
        for (size_t i = 0; i < hi.s.size() && i + offset < b.s.size(); ++i) b.s[i + offset] += hi.s[i];
        clip.samples = std::move(b.s);
    } else if (name == "Checkpoint") {
        // Two bell notes a fifth apart: a lamp lighting.
        Builder b(rate, 0.7);
        const auto bell = [](double p) { return std::sin(kTau * p) * 0.8 + std::sin(kTau * p * 3.0) * 0.2; };
        Voice(b, {0.0, 0.5, 79}, 0.5, 0.45f, bell, 0.2);
        Voice(b, {0.12, 0.55, 86}, 0.5, 0.45f, bell, 0.2);
        clip.samples = std::move(b.s);
    } else if (name == "Finish") {
        Builder b(rate, 1.0);
        const int notes[] = {72, 76, 79, 84};
        for (int k = 0; k < 4; ++k) {
            Voice(
                b, {k * 0.25, k == 3 ? 1.2 : 0.25, notes[k]}, 0.5, 0.4f,
                [](double p) { return Triangle(p) * 0.7 + std::sin(kTau * p * 2) * 0.3; }, 0.1);
        }
        clip.samples = std::move(b.s);
    } else if (name == "Teleport") {
        Builder b(rate, 0.45);
        Sweep(b, 200, 1600, 0.02, 0.6f,
              [](double p) { return std::sin(kTau * p) * (0.6 + 0.4 * Square(p / 30.0)); });
        clip.samples = std::move(b.s);
    } else if (name == "Squeal") {
        // A struck enemy: a grunt that rises into a squeal and breaks off.
        Builder b(rate, 0.42);
        double phase = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const double t = b.T(i);
            const double f = (180.0 + 900.0 * t / 0.42) * (1.0 + 0.08 * std::sin(kTau * 31 * t));
            phase += f / rate;
            b.s[i] = static_cast<float>(Square(phase, 0.3) * 0.4 + Triangle(phase * 2.0) * 0.6) *
                     Env(t, 0.01, 0.42);
        }
        NoiseBurst(b, 17, 2500, 800, 0.002, 0.25f);
        clip.samples = std::move(b.s);
    } else if (name == "TrapDoor") {
        // A latch clacks and the door drops with a wooden thud.
        Builder b(rate, 0.35);
        NoiseBurst(b, 23, 4000, 1500, 0.001, 0.5f);
        Sweep(b, 120, 45, 0.004, 0.8f, [](double p) { return Triangle(p) * 0.7 + Square(p, 0.5) * 0.3; });
        clip.samples = std::move(b.s);
    } else if (name == "MusicPlains") {
        clip.samples = RenderTune(PlainsTune(), rate);
    } else if (name == "MusicWoods") {
        clip.samples = RenderTune(WoodsTune(), rate);
    } else if (name == "MusicOlympia") {
        clip.samples = RenderTune(OlympiaTune(), rate);
    } else {
        Log::Error("Unknown synthesised sound '" + name + "'");
        return clip;
    }
    if (name.rfind("Music", 0) != 0) Normalize(clip.samples, 0.9f);
    return clip;
}

std::vector<AudioClip> SynthesizeDefaultClips(int rate) {
    std::vector<AudioClip> clips;
    for (const char* n : {"Jump", "Land", "Footstep1", "Footstep2", "Slide", "Death", "Throw", "Collect",
                          "Checkpoint", "Finish", "Teleport", "Squeal", "TrapDoor", "MusicPlains", "MusicWoods", "MusicOlympia"}) {
        clips.push_back(SynthesizeClip(n, rate));
    }
    return clips;
}

}  // namespace velmar
