// The built-in sounds, made from a few physical ingredients: struck objects are sums of decaying
// resonances (modes) excited by a short noise tick, rubbing and cloth are filtered noise under an
// envelope, creaks are stick-slip pulse trains through narrow resonances. Every random choice comes
// from a generator seeded by the clip's name, so a clip is the same on every run and machine.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/clips.h"
#include "engine/audio/random.h"

namespace gloam {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = static_cast<float>(kSynthSampleRate);

using Rng = SoundRandom;

// A second-order filter (the usual cookbook forms), transposed direct form II.
class Biquad {
  public:
    static Biquad lowpass(float f, float q) { return Biquad(Kind::Low, f, q); }
    static Biquad highpass(float f, float q) { return Biquad(Kind::High, f, q); }
    static Biquad bandpass(float f, float q) { return Biquad(Kind::Band, f, q); }

    // Moves the corner or centre and keeps the state, for sweeps.
    void tune(float f, float q) {
        f = std::fmin(std::fmax(f, 10.0f), 0.45f * kRate);
        const double w = 2.0 * kPi * f / kRate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double b0, b1, b2;
        switch (kind_) {
            case Kind::Low:
                b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
                break;
            case Kind::High:
                b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
                break;
            default:
                b0 = alpha, b1 = 0, b2 = -alpha;  // 0 dB at the centre
        }
        const double a0 = 1 + alpha;
        b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = -2 * cw / a0, a2_ = (1 - alpha) / a0;
    }
    float operator()(float x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }

  private:
    enum class Kind { Low, High, Band };
    Biquad(Kind k, float f, float q) : kind_(k) { tune(f, q); }
    Kind kind_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// A sine oscillator by a rotating phasor: one complex multiply a sample instead of a sine.
class Sine {
  public:
    explicit Sine(double freq, double phase = 0)
        : re_(std::cos(phase)),
          im_(std::sin(phase)),
          c_(std::cos(2 * kPi * freq / kRate)),
          s_(std::sin(2 * kPi * freq / kRate)) {}
    double operator()() {
        const double v = im_, nre = re_ * c_ - im_ * s_;
        im_ = re_ * s_ + im_ * c_;
        re_ = nre;
        if (++n_ % 4096 == 0) {  // keep it on the unit circle
            const double m = 1.0 / std::sqrt(re_ * re_ + im_ * im_);
            re_ *= m;
            im_ *= m;
        }
        return v;
    }

  private:
    double re_, im_, c_, s_;
    long n_ = 0;
};

// Attack then exponential decay.
float attackDecay(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

class Buf {
  public:
    explicit Buf(float seconds) : s_(static_cast<size_t>(seconds * kRate), 0.0f) {}
    size_t size() const { return s_.size(); }
    float& operator[](size_t i) { return s_[i]; }
    std::vector<float>& samples() { return s_; }
    static size_t at(float t) { return t <= 0 ? 0 : static_cast<size_t>(t * kRate); }

    // A decaying resonance struck at t0: amp * e^(-t/decay) * sin(2 pi f t), by a rotating phasor.
    void mode(float t0, float freq, float decay, float amp) {
        if (freq <= 0 || freq >= 0.5f * kRate || amp == 0) return;
        const double w = 2.0 * kPi * freq / kRate, r = std::exp(-1.0 / (decay * kRate));
        const double cr = r * std::cos(w), sr = r * std::sin(w);
        double re = amp, im = 0;
        const size_t end = std::min(s_.size(), at(t0) + static_cast<size_t>(decay * kRate * 10.0));
        for (size_t i = at(t0); i < end; ++i) {
            s_[i] += static_cast<float>(im);
            const double nre = re * cr - im * sr;
            im = re * sr + im * cr;
            re = nre;
        }
    }
    // Filtered noise from t0 for `dur` seconds under env(t) (t from the start of the burst).
    void noise(Rng& rng, float t0, float dur, Biquad filter, const std::function<float(float)>& env,
               float amp) {
        const size_t end = std::min(s_.size(), at(t0 + dur));
        const float fade = std::fmin(0.005f, dur / 4);  // no burst ends in a click
        for (size_t i = at(t0); i < end; ++i) {
            const float t = static_cast<float>(i) / kRate - t0;
            s_[i] += amp * env(t) * std::fmin(1.0f, (dur - t) / fade) * filter(rng.bipolar());
        }
    }
    // A short noise tick: the contact of a strike.
    void tick(Rng& rng, float t0, Biquad filter, float decay, float amp) {
        noise(
            rng, t0, decay * 6, filter, [decay](float t) { return std::exp(-t / decay); }, amp);
    }

    // Removes any offset, fades the tail and scales the loudest sample to `peak`.
    std::vector<float> finish(float peak, bool removeOffset = true) {
        if (removeOffset) {
            float x1 = 0, y1 = 0;
            for (auto& v : s_) {
                const float y = v - x1 + 0.9995f * y1;
                x1 = v;
                y1 = y;
                v = y;
            }
            const size_t fade = std::min(s_.size(), static_cast<size_t>(0.01f * kRate));
            for (size_t i = 0; i < fade; ++i)
                s_[s_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
        float top = 0;
        for (float v : s_)
            top = std::fmax(top, std::fabs(v));
        if (top > 0)
            for (auto& v : s_)
                v *= peak / top;
        return std::move(s_);
    }

  private:
    std::vector<float> s_;
};

auto adEnv(float attack, float decay) {
    return [attack, decay](float t) { return attackDecay(t, attack, decay); };
}
// Rises and falls once over `dur` (half a sine).
auto archEnv(float dur) {
    return [dur](float t) { return t <= 0 || t >= dur ? 0.0f : static_cast<float>(std::sin(kPi * t / dur)); };
}

// A stick-slip pulse train at rate(t) pulses per second, strength env(t), through resonances.
void creak(Buf& b, Rng& rng, float t0, float dur, const std::function<float(float)>& rate,
           const std::function<float(float)>& env, const std::vector<std::pair<float, float>>& resonances,
           float q, float amp) {
    std::vector<Biquad> res;
    for (auto& r : resonances)
        res.push_back(Biquad::bandpass(r.first, q));
    double phase = 1.0;
    const size_t end = std::min(b.size(), Buf::at(t0 + dur));
    for (size_t i = Buf::at(t0); i < end; ++i) {
        const float t = static_cast<float>(i) / kRate - t0;
        phase += rate(t) / kRate * (1.0 + 0.15 * rng.bipolar());
        float x = 0;
        if (phase >= 1.0) {
            phase -= 1.0;
            x = env(t) * (0.7f + 0.3f * rng.uniform());
        }
        float y = 0;
        for (size_t k = 0; k < res.size(); ++k)
            y += resonances[k].second * res[k](x);
        b[i] += amp * y;
    }
}

// Linear interpolation through (time, value) keys.
float keyed(const std::vector<std::pair<float, float>>& keys, float t) {
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].first) {
            const float u = (t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
            return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * u;
        }
    return keys.back().second;
}

// ---- the clips ----

std::vector<float> footstepWood(Buf& b, int variant, Rng& rng) {
    float plank = rng.range(105, 150);
    auto knock = [&](float t, float a) {
        b.tick(rng, t, Biquad::lowpass(2200, 0.7f), 0.0015f, 0.35f * a);
        b.mode(t, plank, 0.045f, 1.0f * a);
        b.mode(t, plank * rng.range(2.2f, 2.6f), 0.03f, 0.5f * a);
        b.mode(t, rng.range(480, 700), 0.02f, 0.35f * a);
        b.mode(t, rng.range(1000, 1400), 0.012f, 0.15f * a);
    };
    const float heel = 0.004f, toe = heel + rng.range(0.045f, 0.075f);
    knock(heel, 1.0f);
    plank *= rng.range(1.04f, 1.12f);
    knock(toe, rng.range(0.45f, 0.65f));
    b.noise(rng, heel, toe + 0.06f, Biquad::bandpass(900, 0.8f), adEnv(0.01f, 0.03f), 0.06f);
    if (variant % 2 == 0) {  // the board gives a little under the weight
        const float r0 = rng.range(200, 240);
        creak(
            b, rng, toe + 0.02f, 0.12f, [r0](float t) { return r0 + 600 * t; }, archEnv(0.12f),
            {{1100, 1.0f}, {2300, 0.5f}}, 6, 0.35f);
    }
    return b.finish(0.55f);
}

std::vector<float> footstepConcrete(Buf& b, int variant, Rng& rng) {
    (void)variant;
    auto strike = [&](float t, float a) {
        // the heel's hard tick, and a little body from the shoe
        b.tick(rng, t, Biquad::bandpass(rng.range(2200, 3000), 0.6f), 0.0009f, 1.6f * a);
        b.mode(t, rng.range(70, 95), 0.015f, 0.3f * a);
        b.mode(t, rng.range(180, 240), 0.012f, 0.3f * a);
        b.mode(t, rng.range(900, 1300), 0.006f, 0.2f * a);
        // grit under the sole
        b.noise(rng, t + 0.002f, 0.08f, Biquad::bandpass(rng.range(2600, 3600), 1.2f), adEnv(0.004f, 0.02f),
                0.25f * a);
        for (int g = 0; g < 10; ++g)
            b.tick(rng, t + rng.range(0.003f, 0.05f), Biquad::bandpass(rng.range(3000, 5000), 1.0f), 0.0005f,
                   0.3f * a * rng.range(0.3f, 1.0f));
    };
    const float heel = 0.004f;
    strike(heel, 1.0f);
    strike(heel + rng.range(0.035f, 0.06f), rng.range(0.5f, 0.7f));
    return b.finish(0.55f);
}

std::vector<float> jump(Buf& b, Rng& rng) {
    // the push-off: a scuff and the weight leaving the floor
    b.noise(rng, 0.0f, 0.05f, Biquad::bandpass(1500, 1.0f), adEnv(0.004f, 0.015f), 0.5f);
    b.mode(0.002f, 85, 0.02f, 0.4f);
    // clothes swishing through the air: noise whose band rises and settles
    {
        Biquad bp = Biquad::bandpass(350, 1.2f);
        const size_t end = std::min(b.size(), Buf::at(0.42f));
        for (size_t i = Buf::at(0.02f); i < end; ++i) {
            const float t = static_cast<float>(i) / kRate - 0.02f;
            if (i % 32 == 0) bp.tune(keyed({{0, 350}, {0.18f, 1600}, {0.4f, 900}}, t), 1.2f);
            b[i] += 0.5f * attackDecay(t, 0.12f, 0.07f) * bp(rng.bipolar());
        }
    }
    // a short effort breath ("hh")
    b.noise(rng, 0.03f, 0.2f, Biquad::bandpass(1800, 2.0f), adEnv(0.03f, 0.06f), 0.25f);
    b.noise(rng, 0.03f, 0.2f, Biquad::bandpass(800, 3.0f), adEnv(0.03f, 0.06f), 0.15f);
    return b.finish(0.5f);
}

std::vector<float> landing(Buf& b, Rng& rng) {
    {  // the body's weight meeting the floor: a low thud that drops in pitch
        double phase = 0;
        const size_t end = std::min(b.size(), Buf::at(0.55f));
        for (size_t i = Buf::at(0.005f); i < end; ++i) {
            const float t = static_cast<float>(i) / kRate - 0.005f;
            const float f = 45 + 55 * std::exp(-t / 0.03f);
            phase += 2 * kPi * f / kRate;
            b[i] += attackDecay(t, 0.002f, 0.09f) * static_cast<float>(std::sin(phase));
        }
    }
    b.tick(rng, 0.005f, Biquad::lowpass(900, 0.7f), 0.008f, 0.5f);
    b.tick(rng, 0.005f, Biquad::highpass(1500, 0.7f), 0.001f, 0.35f);  // both feet, not quite together
    b.tick(rng, 0.02f, Biquad::highpass(1500, 0.7f), 0.001f, 0.3f);
    b.mode(0.005f, 140, 0.05f, 0.3f);
    b.mode(0.005f, 310, 0.03f, 0.15f);
    b.noise(rng, 0.01f, 0.25f, Biquad::bandpass(2500, 0.8f), adEnv(0.02f, 0.06f), 0.12f);  // cloth
    return b.finish(0.7f);
}

void metalClick(Buf& b, Rng& rng, float t, float f1, float f2, float f3, float decay, float amp) {
    b.mode(t, f1 * rng.range(0.97f, 1.03f), decay, amp);
    b.mode(t, f2 * rng.range(0.97f, 1.03f), decay * 0.8f, amp * 0.7f);
    b.mode(t, f3 * rng.range(0.97f, 1.03f), decay * 0.6f, amp * 0.5f);
}

std::vector<float> doorUnlock(Buf& b, Rng& rng) {
    // the key slides in over the pins
    b.noise(rng, 0.02f, 0.26f, Biquad::bandpass(4200, 1.5f), archEnv(0.26f), 0.06f);
    const int pins = 5 + rng.below(3);
    for (int p = 0; p < pins; ++p) {
        const float t =
            0.03f + 0.24f * (static_cast<float>(p) + rng.range(0.0f, 0.6f)) / static_cast<float>(pins);
        metalClick(b, rng, t, 3100, 4700, 6300, 0.006f, rng.range(0.18f, 0.3f));
    }
    // the turn: friction and the cam's small ratchet
    b.noise(rng, 0.38f, 0.24f, Biquad::bandpass(2200, 2.0f), adEnv(0.05f, 0.1f), 0.08f);
    for (float t : {0.42f, 0.48f, 0.54f})
        metalClick(b, rng, t, 2600, 4100, 5900, 0.005f, 0.15f);
    // the latch gives
    metalClick(b, rng, 0.62f, 2100, 3450, 5300, 0.012f, 0.5f);
    b.tick(rng, 0.62f, Biquad::highpass(2000, 0.7f), 0.0006f, 0.4f);
    // the bolt slides back with a clunk through the door
    const float bolt = 0.66f;
    b.mode(bolt, 170, 0.09f, 0.8f);
    b.mode(bolt, 390, 0.06f, 0.5f);
    b.mode(bolt, 1100, 0.04f, 0.35f);
    b.mode(bolt, 1750, 0.03f, 0.25f);
    b.mode(bolt, 2600, 0.02f, 0.15f);
    b.tick(rng, bolt, Biquad::lowpass(1500, 0.7f), 0.003f, 0.4f);
    return b.finish(0.8f);
}

std::vector<float> doorLocked(Buf& b, Rng& rng) {
    for (float start : {0.02f, 0.62f, 1.18f}) {
        float t = start + rng.range(0.0f, 0.03f);
        const int clacks = 3 + rng.below(3);
        for (int k = 0; k < clacks; ++k) {
            const float a = k == 0 ? 1.0f : rng.range(0.6f, 1.0f);
            // the latch hits the strike plate ...
            metalClick(b, rng, t, 1800, 2900, 4450, 0.01f, 0.4f * a);
            // ... and the door knocks in its frame
            b.mode(t, rng.range(100, 120), 0.05f, 0.8f * a);
            b.mode(t, rng.range(230, 260), 0.035f, 0.45f * a);
            b.mode(t, rng.range(500, 560), 0.02f, 0.25f * a);
            b.tick(rng, t, Biquad::lowpass(3000, 0.7f), 0.0008f, 0.3f * a);
            t += rng.range(0.05f, 0.08f);
        }
    }
    return b.finish(0.8f);
}

std::vector<float> chainRattle(Buf& b, Rng& rng) {
    // two shakes; links strike each other most densely in the middle of each
    auto density = [](float t) {
        auto bump = [](float x, float c, float w) { return std::exp(-(x - c) * (x - c) / (2 * w * w)); };
        return std::fmax(bump(t, 0.32f, 0.12f), 0.85f * bump(t, 1.0f, 0.14f));
    };
    int n = 0;
    while (n < 85) {
        const float t = rng.range(0.0f, 1.45f);
        if (rng.uniform() > density(t)) continue;
        const float a = rng.range(0.2f, 1.0f) * density(t);
        for (int m = 0; m < 3; ++m)
            b.mode(t, rng.range(2200, 7000), rng.range(0.004f, 0.014f), a * rng.range(0.3f, 1.0f));
        if (n % 6 == 0) {  // a heavier clank of the whole chain
            b.mode(t, rng.range(900, 1400), 0.03f, 0.6f * a);
            b.mode(t, rng.range(1900, 2500), 0.02f, 0.4f * a);
        }
        b.tick(rng, t, Biquad::highpass(3000, 0.7f), 0.0004f, 0.2f * a);
        ++n;
    }
    return b.finish(0.75f);
}

std::vector<float> pickup(Buf& b, Rng& rng) {
    b.noise(rng, 0.0f, 0.16f, Biquad::bandpass(2600, 0.9f), adEnv(0.03f, 0.05f), 0.25f);  // the hand
    b.mode(0.06f, 950, 0.02f, 0.6f);  // the object lifts off with a light clack
    b.mode(0.06f, 1700, 0.015f, 0.4f);
    b.mode(0.06f, 2750, 0.01f, 0.3f);
    b.tick(rng, 0.06f, Biquad::highpass(1500, 0.7f), 0.0004f, 0.3f);
    b.mode(0.24f, 210, 0.03f, 0.35f);  // and is put away
    b.mode(0.24f, 480, 0.02f, 0.2f);
    b.tick(rng, 0.24f, Biquad::lowpass(1200, 0.7f), 0.002f, 0.15f);
    b.noise(rng, 0.22f, 0.18f, Biquad::bandpass(2000, 0.9f), adEnv(0.03f, 0.05f), 0.15f);
    return b.finish(0.6f);
}

std::vector<float> paper(Buf& b, Rng& rng) {
    struct Gesture {
        float start, dur, amp;
    };
    for (Gesture g : {Gesture{0.0f, 0.35f, 1.0f}, Gesture{0.4f, 0.2f, 0.7f}, Gesture{0.65f, 0.3f, 0.9f}}) {
        auto env = archEnv(g.dur);
        // the sheet's rustle
        b.noise(rng, g.start, g.dur, Biquad::bandpass(4500, 0.6f), env, 0.12f * g.amp);
        // and its crinkles
        const int crackles = static_cast<int>(g.dur * 250);
        for (int c = 0; c < crackles; ++c) {
            const float t = rng.range(0.0f, g.dur);
            b.tick(rng, g.start + t, Biquad::bandpass(rng.range(2000, 7000), 1.5f), 0.0007f,
                   g.amp * env(t) * rng.range(0.2f, 1.0f));
        }
    }
    return b.finish(0.55f);
}

std::vector<float> cameraBeep(Buf& b, Rng&) {
    for (float start : {0.01f, 0.14f}) {
        const size_t end = std::min(b.size(), Buf::at(start + 0.075f));
        for (size_t i = Buf::at(start); i < end; ++i) {
            const float t = static_cast<float>(i) / kRate - start;
            const float env = std::fmin(1.0f, std::fmin(t / 0.002f, (0.075f - t) / 0.004f));
            const double w = 2 * kPi * 2730 * t;
            b[i] += env * static_cast<float>(std::sin(w) + 0.15 * std::sin(3 * w));
        }
    }
    return b.finish(0.4f, false);
}

std::vector<float> scareStinger(Buf& b, Rng& rng) {
    {  // the boom
        double phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            phase += 2 * kPi * (32 + 48 * std::exp(-t / 0.12f)) / kRate;
            b[i] += attackDecay(t, 0.003f, 0.55f) * static_cast<float>(std::sin(phase));
        }
    }
    b.noise(rng, 0.0f, 1.2f, Biquad::lowpass(6000, 0.7f), adEnv(0.002f, 0.18f), 0.55f);  // the crash
    b.noise(rng, 0.0f, 2.5f, Biquad::highpass(4000, 0.7f), adEnv(0.002f, 0.5f), 0.1f);
    {  // the strings: a close dissonant cluster, bowed hard, wavering, creeping upward
        const float notes[] = {293.66f, 311.13f, 415.30f, 440.0f, 622.25f, 659.26f};
        std::vector<float> strings(b.size(), 0.0f);
        for (float f0 : notes) {
            const float vibRate = rng.range(5.5f, 7.0f), vibPhase = rng.range(0.0f, 6.28f);
            Sine vibrato(vibRate, vibPhase);
            double phase = rng.uniform();
            for (size_t i = 0; i < b.size(); ++i) {
                const float t = static_cast<float>(i) / kRate;
                const float f = f0 * (1 + 0.02f * std::fmin(t / 2.0f, 1.0f)) *
                                (1 + 0.006f * static_cast<float>(vibrato()));
                const double dp = f / kRate;
                phase += dp;
                if (phase >= 1) phase -= 1;
                // band-limited sawtooth (polyBLEP)
                double s = 2 * phase - 1;
                if (phase < dp) {
                    const double x = phase / dp;
                    s -= x + x - x * x - 1;
                } else if (phase > 1 - dp) {
                    const double x = (phase - 1) / dp;
                    s -= x * x + x + x + 1;
                }
                strings[i] += 0.16f * static_cast<float>(s);
            }
        }
        Biquad lp1 = Biquad::lowpass(5000, 0.7f), lp2 = Biquad::lowpass(7000, 0.7f);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float env = t < 0.012f ? t / 0.012f : (t < 0.4f ? 1.0f : std::exp(-(t - 0.4f) / 0.7f));
            b[i] += lp2(lp1(env * strings[i]));
        }
    }
    {  // a screech above it all
        double phase = 0;
        Sine wobble(9);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = 1900 + 600 * std::fmin(t / 1.2f, 1.0f) + 30 * static_cast<float>(wobble());
            phase += 2 * kPi * f / kRate;
            b[i] += 0.12f * attackDecay(t, 0.05f, 0.6f) * static_cast<float>(std::sin(phase));
        }
    }
    return b.finish(0.95f);
}

std::vector<float> ambienceLoop(Buf& b, Rng& rng) {
    // Every frequency and swell is a whole number of cycles in the loop (of 8 s), and the noise is
    // made a second longer and folded back onto its start, so the end runs into the beginning unbroken.
    constexpr float kFold = 1.0f;
    const size_t n = b.size(), fold = static_cast<size_t>(kFold * kRate);
    std::vector<float> bed(n + fold);
    {
        Biquad lp1 = Biquad::lowpass(320, 0.7f), lp2 = Biquad::lowpass(320, 0.7f);
        for (int i = 0; i < 4000; ++i)
            lp2(lp1(rng.bipolar()));  // settle the filters
        Sine swellLfo(0.25, 1.3);
        for (size_t i = 0; i < bed.size(); ++i) {
            const double swell = 0.6 + 0.4 * swellLfo();
            bed[i] = static_cast<float>(swell) * lp2(lp1(rng.bipolar()));
        }
        for (size_t i = 0; i < fold; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(fold);
            bed[i] =
                static_cast<float>(bed[i] * std::sin(0.5 * kPi * u) + bed[n + i] * std::cos(0.5 * kPi * u));
        }
    }
    std::vector<float> out(n);
    struct Partial {
        double f, amp;
    };
    const Partial drone[] = {{55.0, 0.5}, {55.5, 0.35}, {82.5, 0.2}, {110.25, 0.12}, {164.75, 0.05}};
    std::vector<Sine> oscillators;
    for (auto& p : drone)
        oscillators.emplace_back(p.f);
    Sine breathe(0.125);
    for (size_t i = 0; i < n; ++i) {
        double d = 0;
        for (size_t k = 0; k < oscillators.size(); ++k)
            d += drone[k].amp * oscillators[k]();
        d *= 1 + 0.25 * breathe();
        out[i] = static_cast<float>(0.6 * d) + 2.5f * bed[i];
    }
    float top = 0;
    for (float v : out)
        top = std::fmax(top, std::fabs(v));
    for (auto& v : out)
        v *= 0.35f / top;
    return out;
}

std::vector<float> doorCreak(Buf& b, Rng& rng) {
    creak(
        b, rng, 0.0f, 1.35f,
        [](float t) {
            return keyed({{0, 55}, {0.25f, 140}, {0.6f, 115}, {0.95f, 170}, {1.25f, 90}}, t);
        },
        [](float t) {
            return attackDecay(t, 0.08f, 10.0f) * (t > 1.15f ? std::fmax(0.0f, (1.35f - t) / 0.2f) : 1.0f);
        },
        {{650, 1.0f}, {1250, 0.7f}, {2300, 0.4f}}, 11, 1.0f);
    return b.finish(0.6f);
}

std::vector<float> knocks(Buf& b, Rng& rng) {
    float t = 0.02f;
    for (float a : {1.0f, 0.9f, 1.0f}) {
        b.tick(rng, t, Biquad::lowpass(2500, 0.7f), 0.0008f, 0.5f * a);  // the knuckle
        b.mode(t, 92, 0.1f, 1.0f * a);                                   // the door
        b.mode(t, 178, 0.07f, 0.6f * a);
        b.mode(t, 305, 0.045f, 0.4f * a);
        b.mode(t, 640, 0.025f, 0.25f * a);
        b.mode(t, 1250, 0.012f, 0.12f * a);
        t += rng.range(0.25f, 0.29f);
    }
    return b.finish(0.8f);
}

// A gas bubble in water rings at a pitch that rises as it nears the surface.
void bubble(Buf& b, float t0, float f0, float rise, float decay, float amp) {
    double phase = 0;
    const size_t end = std::min(b.size(), Buf::at(t0 + decay * 8));
    for (size_t i = Buf::at(t0); i < end; ++i) {
        const float t = static_cast<float>(i) / kRate - t0;
        phase += 2 * kPi * f0 * (1 + rise * t) / kRate;
        b[i] += amp * std::exp(-t / decay) * static_cast<float>(std::sin(phase));
    }
}

std::vector<float> footstepWater(Buf& b, int variant, Rng& rng) {
    (void)variant;
    // the foot slapping into a shallow puddle: a dull slap, a spray of noise, bubbles, and the
    // drops falling back; then the foot lifting out with a smaller slosh
    auto splash = [&](float t, float a) {
        b.noise(rng, t, 0.05f, Biquad::lowpass(rng.range(700, 1000), 0.8f), adEnv(0.002f, 0.012f), 0.9f * a);
        b.noise(rng, t + 0.004f, 0.22f, Biquad::bandpass(rng.range(1600, 2400), 0.7f), adEnv(0.01f, 0.05f),
                0.5f * a);
        const int bubbles = 6 + rng.below(4);
        for (int k = 0; k < bubbles; ++k)
            bubble(b, t + rng.range(0.005f, 0.12f), rng.range(500, 1600), rng.range(2, 6),
                   rng.range(0.008f, 0.02f), rng.range(0.15f, 0.4f) * a);
        const int drops = 4 + rng.below(4);
        for (int k = 0; k < drops; ++k)
            bubble(b, t + rng.range(0.08f, 0.3f), rng.range(1400, 3200), rng.range(3, 8),
                   rng.range(0.004f, 0.01f), rng.range(0.05f, 0.15f) * a);
    };
    splash(0.004f, 1.0f);
    splash(rng.range(0.09f, 0.13f), rng.range(0.35f, 0.5f));
    return b.finish(0.55f);
}

std::vector<float> houseCreak(Buf& b, int variant, Rng& rng) {
    // a beam or a board of the house settling somewhere: a slow stick-slip groan through the
    // low resonances of a long timber
    const float dur = static_cast<float>(b.size()) / kRate - 0.05f;
    const float r0 = rng.range(18, 30), r1 = rng.range(45, 85), r2 = rng.range(25, 40);
    const float body = rng.range(280, 420) * (variant == 2 ? 1.4f : 1.0f);
    creak(
        b, rng, 0.02f, dur,
        [=](float t) {
            return keyed({{0, r0}, {dur * 0.45f, r1}, {dur, r2}}, t);
        },
        archEnv(dur), {{body, 1.0f}, {body * 2.3f, 0.6f}, {body * 4.1f, 0.25f}}, 9, 1.0f);
    return b.finish(0.5f);
}

std::vector<float> windGust(Buf& b, Rng& rng) {
    // wind pushing through a gap: a band of noise that swells, whistles a little and dies away,
    // over a low rumble
    const float dur = static_cast<float>(b.size()) / kRate;
    const float f0 = rng.range(300, 420), f1 = rng.range(650, 900), f2 = rng.range(380, 520);
    const float peak = rng.range(0.35f, 0.55f) * dur;
    Biquad band = Biquad::bandpass(f0, 4.0f), body1 = Biquad::lowpass(f0, 0.7f),
           body2 = Biquad::lowpass(f0, 0.7f);
    Biquad rumble1 = Biquad::lowpass(140, 0.7f), rumble2 = Biquad::lowpass(140, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i % 64 == 0) {
            const float f = keyed({{0, f0}, {peak, f1}, {dur, f2}}, t);
            band.tune(f, 4.0f);
            body1.tune(f * 0.9f, 0.7f);
            body2.tune(f * 0.9f, 0.7f);
        }
        // a swell that rises slowly and falls more slowly, with a flutter in it
        const float u = t < peak ? t / peak : 1 - (t - peak) / (dur - peak);
        const float swell = u * u * (3 - 2 * u);
        const float flutter = 1 + 0.25f * static_cast<float>(std::sin(2 * kPi * 2.3 * t + 3 * u));
        const float n = rng.bipolar();
        b[i] += swell * (0.5f * flutter * band(n) + 0.8f * body2(body1(n)) + 1.5f * rumble2(rumble1(n)));
    }
    return b.finish(0.45f);
}

std::vector<float> knockDistant(Buf& b, Rng& rng) {
    // someone knocking a floor or two away: only the low thud of the door comes through the walls
    const int count = 2 + rng.below(3);
    float t = 0.03f;
    for (int k = 0; k < count; ++k) {
        const float a = rng.range(0.7f, 1.0f);
        b.tick(rng, t, Biquad::lowpass(400, 0.7f), 0.003f, 0.4f * a);
        b.mode(t, rng.range(75, 90), 0.12f, 1.0f * a);
        b.mode(t, rng.range(150, 175), 0.08f, 0.45f * a);
        b.mode(t, rng.range(260, 300), 0.05f, 0.15f * a);
        t += rng.range(0.28f, 0.45f);
    }
    return b.finish(0.6f);
}

std::vector<float> drip(Buf& b, Rng& rng) {
    // a drop falling into standing water: a tiny splash and the plink of its bubble
    b.tick(rng, 0.005f, Biquad::highpass(2500, 0.7f), 0.0005f, 0.2f);
    bubble(b, 0.006f, rng.range(900, 1500), rng.range(8, 14), rng.range(0.025f, 0.045f), 1.0f);
    bubble(b, 0.02f, rng.range(2000, 2800), rng.range(4, 8), 0.008f, 0.2f);
    return b.finish(0.5f);
}

struct Recipe {
    std::string name;
    const char* description;
    float seconds;  // the clip's length, known without making it
    std::function<std::vector<float>(Buf&, Rng&)> make;
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> r = [] {
        std::vector<Recipe> v;
        auto numbered = [&v](const std::string& stem, int count, const char* description, float seconds,
                             std::vector<float> (*make)(Buf&, int, Rng&)) {
            for (int k = 1; k <= count; ++k)
                v.push_back({stem + std::to_string(k), description, seconds,
                             [make, k](Buf& b, Rng& g) { return make(b, k, g); }});
        };
        numbered("footstep_wood_", 4, "a footstep on old floorboards", 0.34f, footstepWood);
        numbered("footstep_concrete_", 4, "a footstep on bare concrete", 0.28f, footstepConcrete);
        v.push_back({"jump", "push-off, a cloth whoosh and a breath", 0.45f, jump});
        v.push_back({"landing", "a heavy landing on both feet", 0.6f, landing});
        v.push_back({"door_unlock", "a key turning in a lock and the bolt sliding back", 1.1f, doorUnlock});
        v.push_back({"door_locked", "the handle of a locked door tried three times", 1.8f, doorLocked});
        v.push_back({"chain_rattle", "a heavy chain shaken", 1.6f, chainRattle});
        v.push_back({"pickup", "something picked up and put away", 0.5f, pickup});
        v.push_back({"paper", "a sheet of paper handled", 1.0f, paper});
        v.push_back({"camera_beep", "the handheld camera's double beep", 0.3f, cameraBeep});
        v.push_back({"scare_stinger", "the jump-scare hit", 2.8f, scareStinger});
        v.push_back({"ambience_loop", "a low room drone that loops", 8.0f, ambienceLoop});
        v.push_back({"door_creak", "an old hinge creaking", 1.4f, doorCreak});
        v.push_back({"knocks", "three knocks on a wooden door", 1.1f, knocks});
        numbered("footstep_water_", 4, "a footstep in shallow water", 0.45f, footstepWater);
        numbered("creak_", 3, "the house settling: a beam or a board creaking", 1.6f, houseCreak);
        v.push_back({"wind_gust_1", "wind pushing through a gap", 4.5f, windGust});
        v.push_back({"wind_gust_2", "wind pushing through a gap", 3.5f, windGust});
        v.push_back({"knock_distant_1", "knocking somewhere far off in the building", 1.6f, knockDistant});
        v.push_back({"knock_distant_2", "knocking somewhere far off in the building", 1.6f, knockDistant});
        numbered("drip_", 3, "a drop falling into standing water", 0.4f,
                 [](Buf& b, int, Rng& g) { return drip(b, g); });
        return v;
    }();
    return r;
}

const Recipe* recipeOf(const std::string& name) {
    for (auto& r : recipes())
        if (name == r.name) return &r;
    return nullptr;
}

std::atomic<long> synthesized{0};

}  // namespace

const std::vector<BuiltinClip>& builtinClips() {
    static const std::vector<BuiltinClip> list = [] {
        std::vector<BuiltinClip> v;
        for (auto& r : recipes())
            v.push_back({r.name.c_str(), r.description});
        return v;
    }();
    return list;
}

bool isBuiltinClip(const std::string& name) {
    return recipeOf(name) != nullptr;
}

size_t builtinClipFrames(const std::string& name) {
    const Recipe* r = recipeOf(name);
    return r ? Buf::at(r->seconds) : 0;
}

std::vector<float> synthesizeClip(const std::string& name) {
    const Recipe* r = recipeOf(name);
    if (!r) return {};
    ++synthesized;
    Rng rng(SoundRandom::seedOf(name));
    Buf b(r->seconds);
    return r->make(b, rng);
}

long synthesizedClipCount() {
    return synthesized.load();
}

}  // namespace gloam
