// Synthesised sounds: "tone", "noise", "chord", "jingle", "engine", "horn", "coin", "crash",
// "click", "pop" (a firework), "siren" and "music" (menu or gameplay loop). Every sound is mono
// float samples at "rate" (48000 by default) scaled so its loudest sample is "volume". Loops
// ("engine", "siren", "music") end where they start, and music folds its last notes' tails back
// onto its start, so they repeat without a click.
#include <cmath>
#include <memory>
#include <vector>

#include "content/procedural/Params.h"
#include "content/procedural/Random.h"
#include "engine/core/Assets.h"

namespace pv::procedural {
namespace {

constexpr float kTau = 2 * Mathf::PI;

float midiHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

enum class Wave { Sine, Square, Saw, Triangle };

Wave wave(Params& p, const char* def) {
    std::string w = p.choice("waveform", def, {"sine", "square", "saw", "triangle"});
    return w == "square"     ? Wave::Square
           : w == "saw"      ? Wave::Saw
           : w == "triangle" ? Wave::Triangle
                             : Wave::Sine;
}

// One cycle of a waveform at phase 0..1; square and saw are softened so they do not alias harshly.
float osc(Wave w, float phase) {
    phase -= std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTau * phase);
        case Wave::Square:
            return std::tanh(4.0f * std::sin(kTau * phase));
        case Wave::Saw: {
            float s = 0;  // four harmonics
            for (int k = 1; k <= 4; ++k) s += std::sin(kTau * phase * float(k)) / float(k);
            return s * 0.6f;
        }
        case Wave::Triangle:
            return 1.0f - 4.0f * std::fabs(phase - 0.5f);
    }
    return 0;
}

// Linear attack, then hold, then a linear release to 0 at `length`.
float envelope(float t, float length, float attack, float release) {
    if (t < 0 || t >= length) return 0;
    float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float r = release > 0 ? std::min(1.0f, (length - t) / release) : 1.0f;
    return a * r;
}

class Sound {
  public:
    Sound(Params& p, float defaultVolume) {
        rate_ = p.integer("rate", 48000, 8000, 96000);
        volume_ = p.number("volume", defaultVolume, 0, 1);
    }
    Sound(int rate, float volume) : rate_(rate), volume_(volume) {}
    int rate() const { return rate_; }
    float volume() const { return volume_; }
    // How many samples resize(seconds) makes.
    size_t frames(float seconds) const { return size_t(std::max(1.0f, std::round(seconds * float(rate_)))); }
    std::vector<float>& resize(float seconds) {
        s_.assign(frames(seconds), 0.0f);
        return s_;
    }
    std::vector<float>& samples() { return s_; }
    float time(size_t i) const { return float(i) / float(rate_); }
    // Adds a note of an oscillator with an envelope.
    void note(Wave w, float hz, float start, float length, float gain, float attack, float release) {
        size_t i0 = size_t(std::max(0.0f, start) * float(rate_));
        size_t n = size_t(length * float(rate_));
        float phase = 0, step = hz / float(rate_);
        for (size_t k = 0; k < n && i0 + k < s_.size(); ++k, phase += step)
            s_[i0 + k] += gain * envelope(float(k) / float(rate_), length, attack, release) * osc(w, phase);
    }
    // Like note, but wraps past the end onto the start (for loops).
    void loopNote(Wave w, float hz, float start, float length, float gain, float attack, float release) {
        size_t i0 = size_t(std::max(0.0f, start) * float(rate_));
        size_t n = size_t(length * float(rate_));
        float phase = 0, step = hz / float(rate_);
        for (size_t k = 0; k < n; ++k, phase += step)
            s_[(i0 + k) % s_.size()] +=
                gain * envelope(float(k) / float(rate_), length, attack, release) * osc(w, phase);
    }
    // The samples scaled so the loudest is the volume (anything not finite silenced).
    std::vector<float> normalized() {
        float peak = 0;
        for (float& v : s_) {
            if (!std::isfinite(v)) v = 0;
            peak = std::max(peak, std::fabs(v));
        }
        float k = peak > 0 ? volume_ / peak : 0.0f;
        std::vector<float> out = std::move(s_);
        for (float& v : out) v *= k;
        return out;
    }
    AudioClipPtr done(Params& p) {
        p.finish();
        auto c = std::make_shared<AudioClip>();
        c->name = p.type();
        c->sampleRate = rate_;
        c->samples = normalized();
        return c;
    }

  private:
    int rate_;
    float volume_;
    std::vector<float> s_;
};

// A one-pole low-pass filter.
class LowPass {
  public:
    LowPass(float cutoffHz, int rate) : a_(1.0f - std::exp(-kTau * cutoffHz / float(rate))) {}
    float operator()(float x) { return y_ += a_ * (x - y_); }

  private:
    float a_, y_ = 0;
};

float noise(Rng& r) {
    return r.unit() * 2 - 1;
}

const bool regTone = Assets::registerSound("tone", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float hz = p.number("frequency", 440, 20, 20000);
    float len = p.number("duration", 0.5f, 0.01f, 60);
    Wave w = wave(p, "sine");
    float attack = p.number("attack", 0.01f, 0, 10), release = p.number("release", 0.05f, 0, 10);
    Sound s(p, 0.8f);
    s.resize(len);
    s.note(w, hz, 0, len, 1, attack, release);
    return s.done(p);
});

const bool regNoise = Assets::registerSound("noise", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float len = p.number("duration", 0.3f, 0.01f, 60);
    float cutoff = p.number("cutoff", 4000, 20, 20000);
    float decay = p.number("decay", 0.08f, 0, 60);  // seconds to fall to a third; 0 keeps it flat
    Rng rng(p.seed("seed", 17));
    Sound s(p, 0.7f);
    auto& v = s.resize(len);
    LowPass lp(cutoff, s.rate());
    for (size_t i = 0; i < v.size(); ++i) {
        float env = decay > 0 ? std::exp(-s.time(i) / decay) : 1.0f;
        v[i] = lp(noise(rng)) * env * envelope(s.time(i), len, 0.002f, 0.01f);
    }
    return s.done(p);
});

// Notes as MIDI numbers; "arpeggio" seconds between note starts (0: all at once).
void chordNotes(Sound& s, const std::vector<int>& notes, float start, float len, float arpeggio, Wave w) {
    for (size_t i = 0; i < notes.size(); ++i) {
        float at = start + arpeggio * float(i);
        s.note(w, midiHz(float(notes[i])), at, std::max(0.05f, len - (at - start)),
               1.0f / float(notes.size()), 0.01f, std::min(0.3f, len * 0.5f));
    }
}

const bool regChord = Assets::registerSound("chord", [](const nlohmann::json& d) {
    Params p(d, "sound");
    auto notes = p.integers("notes", {60, 64, 67}, 12, 120, 1, 16);
    float len = p.number("duration", 1.0f, 0.05f, 60);
    float arpeggio = p.number("arpeggio", 0, 0, 5);
    Wave w = wave(p, "triangle");
    Sound s(p, 0.7f);
    s.resize(len);
    chordNotes(s, notes, 0, len, arpeggio, w);
    return s.done(p);
});

// A short rising fanfare ending on a held chord: the level-complete sound.
const bool regJingle = Assets::registerSound("jingle", [](const nlohmann::json& d) {
    Params p(d, "sound");
    int root = p.integer("root", 72, 36, 96);
    float beat = p.number("beat", 0.12f, 0.03f, 1);
    Wave w = wave(p, "square");
    Sound s(p, 0.7f);
    const int run[] = {0, 4, 7, 12};
    float len = beat * 4 + 0.9f;
    s.resize(len);
    for (int i = 0; i < 4; ++i)
        s.note(w, midiHz(float(root + run[i])), beat * float(i), beat * 0.9f, 0.5f, 0.005f, 0.03f);
    chordNotes(s, {root, root + 4, root + 7, root + 12}, beat * 4, 0.9f, 0, Wave::Triangle);
    return s.done(p);
});

// A diesel idle: pulses at the firing frequency with a few harmonics and a little rumble. Its
// length is a whole number of firing cycles so it loops seamlessly.
const bool regEngine = Assets::registerSound("engine", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float hz = p.number("frequency", 42, 10, 400);
    float len = p.number("duration", 2.0f, 0.2f, 30);
    float rough = p.number("roughness", 0.35f, 0, 1);
    Rng rng(p.seed("seed", 23));
    Sound s(p, 0.6f);
    float cycles = std::max(1.0f, std::round(len * hz));
    auto& v = s.resize(cycles / hz);
    // Rumble from partials at whole multiples of the loop's own frequency, so it is periodic too.
    struct Partial {
        float hz, phase, gain;
    };
    std::vector<Partial> grit;
    float loopLen = cycles / hz;
    for (int k = 0; k < 24; ++k) {
        float f = std::round(rng.range(20, 240) * loopLen) / loopLen;
        grit.push_back({f, rng.unit(), rng.range(0.3f, 1.0f) / 24});
    }
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float ph = t * hz;
        float firing = std::pow(0.5f + 0.5f * std::cos(kTau * ph), 3.0f);
        float tone =
            0.6f * std::sin(kTau * ph) + 0.3f * std::sin(kTau * 2 * ph) + 0.15f * std::sin(kTau * 3 * ph);
        float r = 0;
        for (const Partial& g : grit) r += g.gain * std::sin(kTau * (g.hz * t + g.phase));
        v[i] = tone * (0.5f + 0.5f * firing) + rough * 3 * r * firing;
    }
    return s.done(p);
});

// Two tones a major third apart, reedy, with a touch of vibrato.
const bool regHorn = Assets::registerSound("horn", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float hz = p.number("frequency", 370, 60, 4000);
    float len = p.number("duration", 0.8f, 0.05f, 10);
    Sound s(p, 0.8f);
    auto& v = s.resize(len);
    LowPass lp(2500, s.rate());
    float pa = 0, pb = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float vib = 1 + 0.004f * std::sin(kTau * 5.5f * t);
        pa += hz * vib / float(s.rate());
        pb += hz * 1.26f * vib / float(s.rate());
        v[i] = lp(osc(Wave::Square, pa) + osc(Wave::Square, pb)) * envelope(t, len, 0.02f, 0.06f);
    }
    return s.done(p);
});

const bool regCoin = Assets::registerSound("coin", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float hz = p.number("frequency", 988, 100, 8000);
    Sound s(p, 0.7f);
    auto& v = s.resize(0.4f);
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float f = t < 0.08f ? hz : hz * 1.335f;  // up a fourth
        float env = t < 0.08f ? 1.0f : std::exp(-(t - 0.08f) / 0.09f);
        v[i] = osc(Wave::Square, f * t) * env * envelope(t, 0.4f, 0.002f, 0.02f);
    }
    return s.done(p);
});

const bool regCrash = Assets::registerSound("crash", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float len = p.number("duration", 1.0f, 0.1f, 10);
    Rng rng(p.seed("seed", 29));
    Sound s(p, 0.9f);
    auto& v = s.resize(len);
    LowPass lp(3000, s.rate());
    const float partials[] = {523, 1187, 2170, 3311};
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float thump = std::sin(kTau * 55 * t) * std::exp(-t / 0.08f);
        float debris = lp(noise(rng)) * std::exp(-t / (len * 0.25f));
        float metal = 0;
        for (float f : partials) metal += std::sin(kTau * f * t) * std::exp(-t / 0.15f) * 0.25f;
        v[i] = (thump + debris * 1.5f + metal) * envelope(t, len, 0.001f, 0.05f);
    }
    return s.done(p);
});

const bool regClick = Assets::registerSound("click", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float hz = p.number("frequency", 1800, 100, 10000);
    Rng rng(p.seed("seed", 31));
    Sound s(p, 0.6f);
    auto& v = s.resize(0.03f);
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        v[i] = (std::sin(kTau * hz * t) + 0.3f * noise(rng)) * std::exp(-t / 0.005f);
    }
    return s.done(p);
});

// A firework: the burst's thump, then a crackle of sparks dying away.
const bool regPop = Assets::registerSound("pop", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float len = p.number("duration", 1.2f, 0.2f, 10);
    Rng rng(p.seed("seed", 37));
    Sound s(p, 0.8f);
    auto& v = s.resize(len);
    LowPass lp(1200, s.rate());
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float boom = (lp(noise(rng)) * 2 + std::sin(kTau * 80 * t)) * std::exp(-t / 0.06f);
        float density = 0.004f * std::exp(-t / (len * 0.35f));
        float spark = rng.unit() < density ? noise(rng) * 0.8f : 0.0f;
        v[i] = boom + spark;
    }
    // Give each spark a few samples of ring so it reads as a crackle, not single clicks.
    LowPass ring(5000, s.rate());
    for (float& x : v) x = ring(x) * 0.5f + x * 0.5f;
    return s.done(p);
});

// Wails between two pitches; the length is a whole number of sweeps so it loops.
const bool regSiren = Assets::registerSound("siren", [](const nlohmann::json& d) {
    Params p(d, "sound");
    float lo = p.number("low", 600, 50, 8000), hi = p.number("high", 1200, 50, 8000);
    float period = p.number("period", 1.5f, 0.1f, 10);
    float len = p.number("duration", 3.0f, 0.1f, 60);
    Sound s(p, 0.7f);
    float sweeps = std::max(1.0f, std::round(len / period));
    auto& v = s.resize(sweeps * period);
    float phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        float t = s.time(i);
        float k = 0.5f - 0.5f * std::cos(kTau * t / period);
        phase += (lo + (hi - lo) * k) / float(s.rate());
        v[i] = osc(Wave::Triangle, phase) * 0.7f + osc(Wave::Sine, phase * 2) * 0.3f;
    }
    return s.done(p);
});

// A looping tune: chords, a bass line, an arpeggiated lead chosen by the seed and (for gameplay)
// a hi-hat. "menu" is relaxed and major; "gameplay" is quicker and minor.
const bool regMusic = Assets::registerSound("music", [](const nlohmann::json& d) {
    Params p(d, "sound");
    std::string style = p.choice("style", "menu", {"menu", "gameplay"});
    bool game = style == "gameplay";
    float bpm = p.number("bpm", game ? 124.0f : 96.0f, 40, 240);
    int bars = p.integer("bars", 8, 1, 64);
    int root = p.integer("root", game ? 45 : 48, 24, 72);
    Rng rng(p.seed("seed", game ? 43 : 41));
    Sound described(p, 0.5f);
    float beat = 60.0f / bpm;
    float len = float(bars) * 4 * beat;
    if (len > 120) p.fail("bars", "makes the tune longer than 120 seconds");
    p.finish();
    // Up to two minutes of notes: written the first time the tune is played on a sound card.
    auto clip = std::make_shared<AudioClip>();
    clip->name = p.type();
    clip->sampleRate = described.rate();
    clip->frames = described.frames(len);
    clip->synth = [=, rate = described.rate(), volume = described.volume()](std::vector<float>& out) mutable {
        Sound s(rate, volume);
        s.resize(len);
        // Degrees of the progression and the chord built on each.
        const int major[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};   // I vi IV V
        const int minor[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};  // i VI III VII
        const auto& prog = game ? minor : major;
        for (int bar = 0; bar < bars; ++bar) {
            const int* ch = prog[bar % 4];
            float t0 = float(bar) * 4 * beat;
            for (int k = 0; k < 3; ++k)  // pad
                s.loopNote(Wave::Triangle, midiHz(float(root + 12 + ch[k])), t0, 4 * beat, 0.12f, 0.08f,
                           0.3f);
            int bassHits = game ? 8 : 4;
            for (int b = 0; b < bassHits; ++b)
                s.loopNote(Wave::Saw, midiHz(float(root + ch[b % 2 == 0 ? 0 : (game ? 0 : 2)])),
                           t0 + float(b) * 4 * beat / float(bassHits), 4 * beat / float(bassHits) * 0.8f,
                           0.25f, 0.005f, 0.05f);
            for (int n = 0; n < 8; ++n) {  // lead, eighth notes from the chord an octave up
                if (rng.unit() < (game ? 0.2f : 0.35f)) continue;
                int tone = ch[rng.below(3)] + (rng.unit() < 0.3f ? 12 : 0);
                s.loopNote(game ? Wave::Square : Wave::Sine, midiHz(float(root + 24 + tone)),
                           t0 + float(n) * beat * 0.5f, beat * 0.45f, game ? 0.12f : 0.18f, 0.005f, 0.08f);
            }
        }
        if (game) {  // hi-hat on the off-beats
            auto& v = s.samples();
            Rng hat(rng.next());
            size_t hit = size_t(beat * 0.06f * float(s.rate()));
            for (int b = 0; b < bars * 8; ++b) {
                if (b % 2 == 0) continue;
                size_t at = size_t(float(b) * beat * 0.5f * float(s.rate()));
                for (size_t k = 0; k < hit && at + k < v.size(); ++k)
                    v[at + k] += noise(hat) * 0.06f * std::exp(-float(k) / float(hit) * 4);
            }
        }
        out = s.normalized();
    };
    return clip;
});

}  // namespace
}  // namespace pv::procedural
