// The sound's own random numbers: splitmix64, small, fast and the same on every machine (the
// standard distributions are not), so that a clip or an ambience seeded alike always comes out alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace gloam {

class SoundRandom {
  public:
    explicit SoundRandom(std::uint64_t seed = 0) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float range(float a, float b) { return a + (b - a) * uniform(); }
    float bipolar() { return uniform() * 2.0f - 1.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

    // A seed from a name (FNV-1a).
    static std::uint64_t seedOf(std::string_view name) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char c : name) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        return h;
    }

  private:
    std::uint64_t s_;
};

}  // namespace gloam
