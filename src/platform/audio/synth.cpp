#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

#include "platform/audio/audio_clip.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

constexpr double kTau = 6.283185307179586;

// Deterministic noise: the same clips on every machine.
class Noise {
public:
    // Unsigned arithmetic wraps, so large products are well defined; the multiplier spreads small
    // neighbouring seeds such as 5 and 6 far apart.
    explicit Noise(uint32_t seed) : m_State(seed * 2654435761u + 1u) {}
    float Next() {
        m_State = m_State * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to [-1, 1): a state of 0x80000000 becomes
        // 2^23, then 1.0, then 0.0. The dropped low bits are the least random ones in this kind of
        // generator.
        return static_cast<float>(m_State >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t m_State;
};

struct Builder {
    int rate;
    std::vector<float> s;
    // The sample count is truncated: 0.45 s at 22050 Hz is 9922.5, which gives 9922 samples. They
    // start at zero so layers can be added with +=.
    Builder(int sampleRate, double seconds)
        : rate(sampleRate), s(static_cast<size_t>(seconds * sampleRate)) {}
    double T(size_t i) const { return static_cast<double>(i) / rate; }
    // Taken from the real sample count rather than the requested seconds, so envelopes and sweeps
    // end with the buffer.
    double Length() const { return static_cast<double>(s.size()) / rate; }
};

float Env(double t, double attack, double length) {
    if (t < 0 || t > length) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::pow(1.0 - (t - attack) / (length - attack), 2.0));
}

// A wave shape: the value at a phase (cycles), given the phase step per sample (so edges can be
// band-limited).
using Wave = std::function<double(double phase, double dt)>;

double Triangle(double phase) { return 2.0 * std::fabs(2.0 * (phase - std::floor(phase + 0.5))) - 1.0; }

// The polynomial correction that rounds a jump of 2 at phase 0 over one sample either side, so a pulse wave
// does not fold its harmonics above half the sample rate back into the audible range as a harsh buzz.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A band-limited pulse of this duty cycle, in [-1, 1].
double Pulse(double phase, double dt, double duty = 0.5) {
    const double p = phase - std::floor(phase);
    double v = p < duty ? 1.0 : -1.0;
    v += PolyBlep(p, dt);
    double q = p - duty;
    q -= std::floor(q);
    v -= PolyBlep(q, dt);
    return v;
}

// A loop of `loopSeconds` from a longer render: its last stretch fades into its first, so the seam is as
// smooth as the sound itself and does not tick on every repeat. `s` holds loop + seam seconds.
std::vector<float> SeamlessLoop(const std::vector<float>& s, int rate, double loopSeconds,
                                double seamSeconds) {
    // Rounding can leave the render a sample or two short of loop + seam: never read past it.
    const size_t loop = std::min(static_cast<size_t>(loopSeconds * rate), s.size());
    const size_t seam = std::min(static_cast<size_t>(seamSeconds * rate), s.size() - loop);
    std::vector<float> out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(loop));
    for (size_t i = 0; i < seam; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(seam);
        out[i] = s[i] * w + s[loop + i] * (1.0f - w);
    }
    return out;
}

// A frequency sweep from f0 to f1 Hz over the clip, shaped by `wave`.
void Sweep(Builder& b, double f0, double f1, double attack, float gain, const Wave& wave) {
    double phase = 0;
    const double len = b.Length();
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = b.T(i);
        const double f = f0 * std::pow(f1 / f0, t / len);
        const double dt = f / b.rate;
        phase += dt;
        b.s[i] += static_cast<float>(wave(phase, dt)) * Env(t, attack, len) * gain;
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
        // Share of the gap to the input closed per sample. It stays between 0 and 1 for a positive
        // cutoff, so the filter cannot run away: 1800 Hz at a rate of 48000 gives about 0.21.
        const float k = static_cast<float>(1.0 - std::exp(-kTau * cutoff / b.rate));
        lp += (n.Next() - lp) * k;
        b.s[i] += lp * Env(t, attack, len) * gain;
    }
}

void Normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent or empty buffer is left as it is, which avoids dividing by zero.
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Note {
    double beat;
    double length;  // beats
    int midi;
};

// A wave made of sine partials (frequency ratio, amplitude).
using Partials = std::vector<std::pair<double, double>>;

struct Tune {
    double bpm;
    int bars;  // of four beats
    std::vector<Note> lead, bass, pad;
    // The lead's sound: partials when it is made of sines (cheap), else a wave function.
    Partials leadPartials;
    Wave leadWave;
    bool drums;
    // The decay of each lead note (per second): a pluck dies fast, a held voice slowly.
    double leadDecay = 2.2;
};

// One note: a 10 ms attack, an exponential decay at `decay` per second, and a linear release after its
// length.
void Voice(Builder& b, const Note& n, double beatSeconds, float gain, const Wave& wave, double release,
           double decay = 2.2) {
    const double start = n.beat * beatSeconds;
    const double len = n.length * beatSeconds;
    const double f = NoteHz(n.midi);
    const double dt = f / b.rate;
    const auto i0 = static_cast<size_t>(start * b.rate);
    const auto i1 = std::min(b.s.size(), static_cast<size_t>((start + len + release) * b.rate));
    for (size_t i = i0; i < i1; ++i) {
        const double t = static_cast<double>(i - i0) / b.rate;
        float env = t < 0.01 ? static_cast<float>(t / 0.01) : 1.0f;
        env *= static_cast<float>(std::exp(-t * decay));
        if (t > len) env *= static_cast<float>(std::max(0.0, 1.0 - (t - len) / release));
        b.s[i] += static_cast<float>(wave(f * t, dt)) * env * gain;
    }
}

// Voice() for a sum of sine partials, the bulk of the music, done cheaply: each partial is a rotating phasor
// and the decay a running product, instead of a sine and an exponential per sample.
void PartialVoice(Builder& b, const Note& n, double beatSeconds, float gain, const Partials& partials,
                  double release, double decay) {
    const double start = n.beat * beatSeconds;
    const double len = n.length * beatSeconds;
    const double f = NoteHz(n.midi);
    const auto i0 = static_cast<size_t>(start * b.rate);
    const auto i1 = std::min(b.s.size(), static_cast<size_t>((start + len + release) * b.rate));
    struct Phasor {
        double c, s, x = 1.0, y = 0.0, amplitude;
    };
    std::vector<Phasor> osc;
    for (const auto& [ratio, amplitude] : partials) {
        const double w = kTau * f * ratio / b.rate;
        if (f * ratio < b.rate * 0.5) osc.push_back({std::cos(w), std::sin(w), 1.0, 0.0, amplitude});
    }
    const double fall = std::exp(-decay / b.rate);
    double env = 1.0;
    for (size_t i = i0; i < i1; ++i) {
        const double t = static_cast<double>(i - i0) / b.rate;
        double shape = t < 0.01 ? t / 0.01 : 1.0;
        if (t > len) shape *= std::max(0.0, 1.0 - (t - len) / release);
        double v = 0.0;
        for (Phasor& o : osc) {
            const double x = o.x * o.c - o.y * o.s;
            o.y = o.x * o.s + o.y * o.c;
            o.x = x;
            v += o.y * o.amplitude;
        }
        b.s[i] += static_cast<float>(v * env * shape) * gain;
        env *= fall;
    }
}

std::vector<float> RenderTune(const Tune& tune, int rate) {
    const double beat = 60.0 / tune.bpm;
    Builder b(rate, beat * 4 * tune.bars);
    // Notes come back (the same pitch and length, section after section): each is rendered once, from its
    // start, and added again wherever it sounds.
    std::map<std::tuple<int, int, double>, std::vector<float>> rendered;  // voice, pitch, length
    const auto place = [&](int voice, const Note& n, double release,
                           const std::function<void(Builder&, const Note&)>& render) {
        auto it = rendered.find({voice, n.midi, n.length});
        if (it == rendered.end()) {
            Builder one(rate, n.length * beat + release + 0.01);
            render(one, {0.0, n.length, n.midi});
            it = rendered.emplace(std::make_tuple(voice, n.midi, n.length), std::move(one.s)).first;
        }
        const auto i0 = static_cast<size_t>(n.beat * beat * rate);
        for (size_t i = 0; i < it->second.size() && i0 + i < b.s.size(); ++i) b.s[i0 + i] += it->second[i];
    };
    for (const Note& n : tune.lead) {
        place(0, n, 0.08, [&](Builder& one, const Note& at) {
            if (tune.leadPartials.empty()) {
                Voice(one, at, beat, 0.30f, tune.leadWave, 0.08, tune.leadDecay);
            } else {
                PartialVoice(one, at, beat, 0.30f, tune.leadPartials, 0.08, tune.leadDecay);
            }
        });
    }
    // A round bass with an edge an octave up.
    const Partials bass = {{1.0, 0.8}, {2.0, 0.16}, {4.0, 0.02}};
    for (const Note& n : tune.bass)
        place(1, n, 0.05,
              [&](Builder& one, const Note& at) { PartialVoice(one, at, beat, 0.36f, bass, 0.05, 2.2); });
    // Soft sustained chords under the tune: a sine with a little octave, slowly fading.
    const Partials pad = {{1.0, 0.85}, {2.0, 0.15}};
    for (const Note& n : tune.pad)
        place(2, n, 0.3,
              [&](Builder& one, const Note& at) { PartialVoice(one, at, beat, 0.075f, pad, 0.3, 0.5); });
    if (tune.drums) {
        Noise noise(77);
        const auto beats = static_cast<int>(tune.bars * 4);
        float lp = 0.0f;
        for (int k = 0; k < beats * 2; ++k) {
            const auto i0 = static_cast<size_t>(k * beat * 0.5 * rate);
            const bool kick = k % 4 == 0;
            const bool snare = k % 4 == 2;
            const double len = kick ? 0.16 : (snare ? 0.12 : 0.05);
            for (size_t i = i0; i < std::min(b.s.size(), i0 + static_cast<size_t>(len * rate)); ++i) {
                const double t = static_cast<double>(i - i0) / rate;
                const float env = static_cast<float>(std::pow(1.0 - t / len, 3.0));
                // Every hit starts from silence over a millisecond: a full-level first sample would click.
                const float attack = static_cast<float>(std::min(1.0, t / 0.001));
                float v = 0.0f;
                if (kick) {
                    v = static_cast<float>(std::sin(kTau * (55.0 * t + 90.0 * t * (1 - t / len)))) * 0.5f;
                } else if (snare) {
                    const float n = noise.Next();
                    lp += (n - lp) * 0.35f;
                    v = (lp * 0.6f + static_cast<float>(std::sin(kTau * 190.0 * t)) * 0.25f) * 0.45f;
                } else {
                    v = noise.Next() * 0.07f;
                }
                b.s[i] += v * env * attack;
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
        // A negative degree is a rest: time advances below but no note is added.
        if (degree >= 0) {
            const int octave = degree / static_cast<int>(scale.size());
            // Degrees past the scale's end move up an octave. Degree 9 on the seven-note major
            // scale with root 60 is 60 + 4 + 12 = 76.
            const int midi = root + scale[degree % scale.size()] + 12 * octave;
            notes.push_back({beat, len * 0.9, midi});
        }
        beat += len;
    }
    return notes;
}

// One sustained chord per bar (MIDI notes), for the pad.
std::vector<Note> Chords(const std::vector<std::vector<int>>& bars) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (int midi : bars[bar]) notes.push_back({bar * 4.0, 3.8, midi});
    return notes;
}

// Sections one after the other: each starts where the one before ended, `beats` long.
std::vector<Note> Sections(const std::vector<std::pair<std::vector<Note>, double>>& parts) {
    std::vector<Note> out;
    double at = 0.0;
    for (const auto& [notes, beats] : parts) {
        for (Note n : notes) {
            n.beat += at;
            out.push_back(n);
        }
        at += beats;
    }
    return out;
}

std::vector<Note> Bass(const std::vector<int>& roots, int notesPerBar) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < roots.size(); ++bar)
        for (int k = 0; k < notesPerBar; ++k) {
            const double len = 4.0 / notesPerBar;
            // Odd notes sit seven semitones above the root, a fifth: root 48 with four notes per
            // bar plays 48, 55, 48, 55. Each lasts 0.8 of its slot, leaving a gap.
            notes.push_back({bar * 4.0 + k * len, len * 0.8, roots[bar] + (k % 2 == 1 ? 7 : 0)});
        }
    return notes;
}

// clang-format off
// Each tune is sixteen bars: a phrase, its answer that comes home to the key, a middle phrase over other
// chords, and the answer again, so a track carries half a minute without sounding like a short loop.
Tune PlainsTune() {
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    const auto m = [&](const std::vector<std::pair<int, double>>& steps) { return Melody(steps, major, 60); };
    const std::vector<Note> a = m({{7, 1}, {9, 0.5}, {11, 0.5}, {9, 1}, {7, 1}, {8, 1}, {9, 1}, {7, 2},
                                   {4, 1}, {5, 0.5}, {7, 0.5}, {8, 1}, {9, 1}, {8, 1}, {7, 1}, {6, 2}});
    const std::vector<Note> answer = m({{7, 1}, {9, 0.5}, {11, 0.5}, {9, 1}, {7, 1}, {8, 1}, {10, 1}, {12, 2},
                                        {11, 1}, {10, 0.5}, {9, 0.5}, {8, 1}, {6, 1}, {7, 4}});
    const std::vector<Note> middle = m({{5, 1.5}, {7, 0.5}, {10, 1}, {9, 1}, {8, 1.5}, {6, 0.5}, {4, 2},
                                        {6, 1}, {7, 1}, {9, 1}, {11, 1},
                                        {8, 1}, {9, 0.5}, {8, 0.5}, {6, 1}, {4, 1}});
    Tune t;
    t.bpm = 112;
    t.bars = 16;
    t.lead = Sections({{a, 16}, {answer, 16}, {middle, 16}, {answer, 16}});
    t.bass = Bass({48, 53, 55, 48, 48, 53, 55, 48, 53, 55, 52, 55, 48, 53, 55, 48}, 4);
    const std::vector<int> c = {52, 55, 60}, f = {53, 57, 60}, g = {55, 59, 62}, em = {52, 55, 59};
    t.pad = Chords({c, f, g, c, c, f, g, c, f, g, em, g, c, f, g, c});
    t.leadWave = [](double p, double dt) { return Triangle(p) * 0.8 + Pulse(p, dt, 0.25) * 0.12; };
    t.drums = true;
    return t;
}

Tune WoodsTune() {
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    const auto m = [&](const std::vector<std::pair<int, double>>& steps) { return Melody(steps, minor, 57); };
    const std::vector<Note> a = m({{7, 1}, {9, 1}, {11, 1.5}, {9, 0.5}, {10, 1}, {9, 1}, {7, 2},
                                   {6, 1}, {8, 1}, {10, 1}, {8, 1}, {8, 1}, {6, 1}, {4, 2}});
    const std::vector<Note> answer = m({{7, 1}, {9, 1}, {11, 1.5}, {12, 0.5}, {12, 1}, {11, 1}, {9, 2},
                                        {10, 1.5}, {9, 0.5}, {8, 1}, {6, 1}, {7, 4}});
    const std::vector<Note> middle = m({{10, 1}, {12, 1}, {10, 1}, {9, 1}, {9, 1}, {11, 1}, {9, 2},
                                        {8, 1}, {10, 1}, {12, 1}, {10, 1}, {11, 2}, {8, 2}});
    Tune t;
    t.bpm = 92;
    t.bars = 16;
    t.lead = Sections({{a, 16}, {answer, 16}, {middle, 16}, {answer, 16}});
    t.bass = Bass({45, 41, 43, 40, 45, 41, 43, 45, 38, 45, 38, 40, 45, 41, 43, 45}, 2);
    const std::vector<int> am = {57, 60, 64}, f = {53, 57, 60}, g = {55, 59, 62}, em = {52, 55, 59},
                           dm = {50, 53, 57};
    t.pad = Chords({am, f, g, em, am, f, g, am, dm, am, dm, em, am, f, g, am});
    // A plucked string: a few harmonics, dying away fast.
    t.leadPartials = {{1.0, 0.7}, {2.0, 0.2}, {3.0, 0.1}};
    t.leadDecay = 3.2;
    t.drums = false;
    return t;
}

Tune OlympiaTune() {
    const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
    const auto m = [&](const std::vector<std::pair<int, double>>& steps) {
        return Melody(steps, dorian, 62);
    };
    const std::vector<Note> a = m({{7, 1.5}, {8, 0.5}, {9, 1}, {11, 1}, {10, 2}, {8, 1}, {7, 1},
                                   {6, 1}, {5, 1}, {3, 2}, {4, 3}, {-1, 1}});
    const std::vector<Note> answer = m({{7, 1.5}, {8, 0.5}, {9, 1}, {11, 1}, {12, 1}, {11, 1}, {10, 2},
                                        {9, 1}, {8, 1}, {7, 1}, {5, 1}, {7, 4}});
    const std::vector<Note> middle = m({{9, 1}, {11, 1}, {9, 1}, {7, 1}, {8, 1}, {10, 1}, {8, 1}, {6, 1},
                                        {5, 1}, {7, 1}, {10, 2}, {8, 2}, {4, 2}});
    Tune t;
    t.bpm = 100;
    t.bars = 16;
    t.lead = Sections({{a, 16}, {answer, 16}, {middle, 16}, {answer, 16}});
    t.bass = Bass({50, 48, 43, 45, 50, 48, 43, 50, 41, 48, 43, 45, 50, 48, 43, 50}, 2);
    const std::vector<int> dm = {50, 53, 57}, c = {52, 55, 60}, g = {50, 55, 59}, am = {52, 57, 60},
                           f = {53, 57, 60};
    t.pad = Chords({dm, c, g, am, dm, c, g, dm, f, c, g, am, dm, c, g, dm});
    // A bell: inharmonic partials.
    t.leadPartials = {{1.0, 0.6}, {2.76, 0.25}, {5.4, 0.15}};
    t.drums = true;
    return t;
}
// clang-format on

// The loudest sample of each sound at volume 1: the ones heard all the time (footsteps, the slide) sit
// lower than the rare ones, and none comes near full scale, so the mixer has room for several at once over
// the music.
float PeakOf(const std::string& name) {
    struct Level {
        const char* name;
        float peak;
    };
    // clang-format off
    static const Level levels[] = {
        {"Jump", 0.6f},     {"Land", 0.7f},       {"Footstep1", 0.55f}, {"Footstep2", 0.55f},
        {"Slide", 0.45f},   {"Jetpack", 0.45f},   {"Death", 0.65f},     {"Throw", 0.6f},
        {"Collect", 0.6f},  {"Checkpoint", 0.55f}, {"Finish", 0.6f},    {"Teleport", 0.55f},
        {"Squeal", 0.6f},   {"TrapDoor", 0.65f}};
    // clang-format on
    for (const Level& l : levels)
        if (name == l.name) return l.peak;
    return 0.6f;
}

}  // namespace

AudioClip SynthesizeClip(const std::string& name, int rate) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    const auto sine = [](double p, double) { return std::sin(kTau * p); };
    if (name == "Jump") {
        Builder b(rate, 0.18);
        Sweep(b, 330, 760, 0.005, 0.6f,
              [](double p, double dt) { return Triangle(p) * 0.8 + Pulse(p, dt, 0.3) * 0.2; });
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
        // A scrape that loops: steady filtered noise with a slow wobble. The end is faded into the start
        // over 60 ms, so the loop's seam does not tick every 0.6 s.
        constexpr double kLoop = 0.6, kSeam = 0.06;
        Builder b(rate, kLoop + kSeam);
        Noise n(9);
        float lp = 0, lp2 = 0;
        // Mostly a dull rumble (noise between about 100 and 900 Hz), with a little grit above it.
        float grit = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const float white = n.Next();
            lp += (white - lp) * 0.12f;
            lp2 += (lp - lp2) * 0.015f;
            grit += (white - grit) * 0.5f;
            const double wobble = 0.8 + 0.2 * std::sin(kTau * b.T(i) / (kLoop / 3.0));
            b.s[i] = ((lp - lp2) + (grit - lp) * 0.08f) * static_cast<float>(wobble);
        }
        clip.samples = SeamlessLoop(b.s, rate, kLoop, kSeam);
    } else if (name == "Jetpack") {
        // The thrust, a loop: a roar of low noise over a throbbing rumble, its seam faded like the slide's.
        constexpr double kLoop = 0.8, kSeam = 0.08;
        Builder b(rate, kLoop + kSeam);
        Noise n(21);
        float lp = 0, lp2 = 0, hiss = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const double t = b.T(i);
            const float white = n.Next();
            lp += (white - lp) * 0.06f;
            lp2 += (lp - lp2) * 0.06f;
            hiss += (white - hiss) * 0.3f;
            const double throb = 0.85 + 0.15 * std::sin(kTau * t / (kLoop / 8.0));
            b.s[i] = static_cast<float>((lp2 * 3.0 + (hiss - lp) * 0.12) * throb);
        }
        clip.samples = SeamlessLoop(b.s, rate, kLoop, kSeam);
    } else if (name == "Death") {
        Builder b(rate, 0.75);
        double phase = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const double t = b.T(i);
            const double f = 620.0 * std::pow(0.22, t / 0.75) * (1.0 + 0.04 * std::sin(kTau * 9 * t));
            const double dt = f / rate;
            phase += dt;
            b.s[i] =
                static_cast<float>(Pulse(phase, dt, 0.4) * 0.5 + Triangle(phase) * 0.5) * Env(t, 0.01, 0.75);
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
        const auto bell = [](double p, double) {
            return std::sin(kTau * p) * 0.8 + std::sin(kTau * p * 3.0) * 0.2;
        };
        Voice(b, {0.0, 0.5, 79}, 0.5, 0.45f, bell, 0.2);
        Voice(b, {0.12, 0.55, 86}, 0.5, 0.45f, bell, 0.2);
        clip.samples = std::move(b.s);
    } else if (name == "Finish") {
        // A rising arpeggio whose last note rings on: the clip is long enough for its release to end.
        Builder b(rate, 1.5);
        const int notes[] = {72, 76, 79, 84};
        for (int k = 0; k < 4; ++k) {
            Voice(
                b, {k * 0.25, k == 3 ? 1.2 : 0.25, notes[k]}, 0.5, 0.4f,
                [](double p, double) { return Triangle(p) * 0.7 + std::sin(kTau * p * 2) * 0.3; }, 0.1);
        }
        clip.samples = std::move(b.s);
    } else if (name == "Teleport") {
        // A rising sweep with a smooth tremolo (a gated one clicks at every gate).
        Builder b(rate, 0.45);
        Sweep(b, 200, 1600, 0.02, 0.6f,
              [](double p, double) { return std::sin(kTau * p) * (0.7 + 0.3 * std::sin(kTau * p / 30.0)); });
        clip.samples = std::move(b.s);
    } else if (name == "Squeal") {
        // A struck enemy: a grunt that rises into a squeal and breaks off.
        Builder b(rate, 0.42);
        double phase = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            const double t = b.T(i);
            const double f = (180.0 + 900.0 * t / 0.42) * (1.0 + 0.08 * std::sin(kTau * 31 * t));
            const double dt = f / rate;
            phase += dt;
            b.s[i] = static_cast<float>(Pulse(phase, dt, 0.3) * 0.4 + Triangle(phase * 2.0) * 0.6) *
                     Env(t, 0.01, 0.42);
        }
        NoiseBurst(b, 17, 2500, 800, 0.002, 0.25f);
        clip.samples = std::move(b.s);
    } else if (name == "TrapDoor") {
        // A latch clacks and the door drops with a wooden thud.
        Builder b(rate, 0.35);
        NoiseBurst(b, 23, 4000, 1500, 0.001, 0.5f);
        Sweep(b, 120, 45, 0.004, 0.8f, [](double p, double dt) { return Triangle(p) * 0.7 + Pulse(p, dt) * 0.3; });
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
    if (name.rfind("Music", 0) != 0) Normalize(clip.samples, PeakOf(name));
    return clip;
}

std::vector<AudioClip> SynthesizeDefaultClips(int rate) {
    std::vector<AudioClip> clips;
    for (const char* n :
         {"Jump", "Land", "Footstep1", "Footstep2", "Slide", "Jetpack", "Death", "Throw", "Collect", "Checkpoint",
          "Finish", "Teleport", "Squeal", "TrapDoor", "MusicPlains", "MusicWoods", "MusicOlympia"}) {
        clips.push_back(SynthesizeClip(n, rate));
    }
    return clips;
}

}  // namespace velmar
