// The store's in-memory table: text keys to values, built for the per-frame reads and writes of the
// game (a lookup is a short hash of the key, one probe or two, and a compare). Entries keep their
// index for the life of the table; there is no removal of single keys, only clear().
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

// Eight bytes of a key from `p` (fewer at its end, read byte by byte).
inline std::uint64_t keyWord(const char* p, size_t n) {
    std::uint64_t w = 0;
    if (n >= 8) {
        std::memcpy(&w, p, 8);
    } else {
        for (size_t i = 0; i < n; ++i)
            w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return w;
}

inline std::uint64_t rotl64(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// A hash of a key eight bytes at a time. The multiplications of the words do not wait for one
// another, so a key of the game (20 to 40 bytes) hashes in a few nanoseconds; the keys differ mostly
// in their last digits, and the final mix spreads every byte over the low bits the table uses.
inline std::uint64_t hashKey(std::string_view k) {
    const char* p = k.data();
    size_t n = k.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xC2B2AE3D27D4EB4Full);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        h = rotl64(h, 27) ^ (keyWord(p + i, 8) * 0xFF51AFD7ED558CCDull);
    if (i < n) {
        // The last word: the key's last eight bytes when it has them (overlapping the one before).
        std::uint64_t w = n >= 8 ? keyWord(p + n - 8, 8) : keyWord(p, n);
        h = rotl64(h, 27) ^ (w * 0xC4CEB9FE1A85EC53ull);
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return h;
}

// Whether two keys are equal, eight bytes at a time.
inline bool sameKey(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8) return std::memcmp(a.data(), b.data(), n) == 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (keyWord(a.data() + i, 8) != keyWord(b.data() + i, 8)) return false;
    return i == n || keyWord(a.data() + n - 8, 8) == keyWord(b.data() + n - 8, 8);
}

template <class V>
class KeyTable {
  public:
    // A key of up to kInline bytes lives in the node itself, next to its hash, so a lookup reads
    // one place in memory; longer keys live on the heap.
    static constexpr size_t kInline = 46;
    struct Node {
        std::uint64_t hash = 0;
        std::uint16_t size = 0;
        char inlined[kInline];
        std::string longKey;
        V value{};

        Node() = default;
        Node(std::string_view k, std::uint64_t h) { setKey(k, h); }
        // The node now holds `k` (whose hash is `h`).
        void setKey(std::string_view k, std::uint64_t h) {
            hash = h;
            if (k.size() <= kInline) {
                size = static_cast<std::uint16_t>(k.size());
                std::memcpy(inlined, k.data(), k.size());
            } else {
                size = 0xFFFF;
                longKey.assign(k);
            }
        }
        std::string_view key() const {
            return size == 0xFFFF ? std::string_view(longKey) : std::string_view(inlined, size);
        }
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    KeyTable() { slots_.assign(64, kNone); }

    // The index of `key`, or kNone.
    std::uint32_t find(std::string_view key) const { return find(key, hashKey(key)); }
    std::uint32_t find(std::string_view key, std::uint64_t h) const {
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            std::uint32_t s = slots_[i];
            if (s == kNone) return kNone;
            const Node& n = nodes_[s];
            if (n.hash == h && sameKey(n.key(), key)) return s;
        }
    }
    const V* get(std::string_view key) const {
        std::uint32_t i = find(key);
        return i == kNone ? nullptr : &nodes_[i].value;
    }
    // The index of `key`, added with a default value when it was not there.
    std::uint32_t add(std::string_view key, bool* added = nullptr) { return add(key, hashKey(key), added); }
    // The same for a key whose hash is known (`h` is hashKey(key)).
    std::uint32_t add(std::string_view key, std::uint64_t h, bool* added = nullptr) {
        std::uint32_t i = find(key, h);
        if (added) *added = i == kNone;
        if (i != kNone) return i;
        if ((nodes_.size() + 1) * 2 > slots_.size()) grow();
        i = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back(key, h);
        place(i);
        return i;
    }

    Node& node(std::uint32_t i) { return nodes_[i]; }
    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    const std::vector<Node>& nodes() const { return nodes_; }
    std::vector<Node>& nodes() { return nodes_; }
    size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    void clear() {
        nodes_.clear();
        slots_.assign(64, kNone);
    }
    void reserve(size_t n) {
        nodes_.reserve(n);
        while (slots_.size() < n * 2)
            grow();
    }

  private:
    void place(std::uint32_t idx) {
        size_t mask = slots_.size() - 1;
        size_t i = nodes_[idx].hash & mask;
        while (slots_[i] != kNone)
            i = (i + 1) & mask;
        slots_[i] = idx;
    }
    void grow() {
        slots_.assign(slots_.size() * 2, kNone);
        for (std::uint32_t i = 0; i < nodes_.size(); ++i)
            place(i);
    }

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> slots_;  // indices into nodes_, kNone for empty; size a power of two
};

}  // namespace gloam
