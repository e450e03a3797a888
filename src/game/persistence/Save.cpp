/*
 * Turns typed values into integer, float and text entries of the preference store and back. A
 * single-value save first checks writes(), then composes its key; flags and integers also pass
 * through noteEvent while the old value is still stored. Vectors and arrays go through shared
 * templates that handle component letters, element numbers and length entries. The key helpers
 * return references into buffers of the object, so a key is good only until a later call reuses
 * its buffer. Doubles travel as text through formatDouble and parseDouble.
 */
#include "game/persistence/Save.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/log.h"
#include "platform/prefs.h"

namespace gloam {

namespace {

// The order must match the indexes of Components::get: entry c of a value is stored under letter
// c.
constexpr char kLetters[4] = {'x', 'y', 'z', 'w'};

void appendInt(std::string& s, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// The float entries of a vector or rotation, x first.
template <class V>
struct Components;
template <>
struct Components<Vector2> {
    static constexpr int count = 2;
    static float get(Vector2 v, int i) { return i == 0 ? v.x : v.y; }
    static Vector2 make(const float* f) { return {f[0], f[1]}; }
};
template <>
struct Components<Vector3> {
    static constexpr int count = 3;
    static float get(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
    static Vector3 make(const float* f) { return {f[0], f[1], f[2]}; }
};
template <>
struct Components<Quaternion> {
    static constexpr int count = 4;
    static float get(Quaternion q, int i) { return i == 0 ? q.x : (i == 1 ? q.y : (i == 2 ? q.z : q.w)); }
    static Quaternion make(const float* f) { return {f[0], f[1], f[2], f[3]}; }
};

// Whether two key texts are equal, eight bytes at a time (the keys are 20 to 40 bytes long).
bool sameText(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8) return std::memcmp(a.data(), b.data(), n) == 0;
    auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (word(a.data() + i) != word(b.data() + i)) return false;
    // The last word is read back from the end and may overlap bytes already compared: with n = 20
    // the loop covers 0 to 15 and this reads 12 to 19, never past the text.
    return i == n || word(a.data() + n - 8) == word(b.data() + n - 8);
}

bool isWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

void Save::reflect(Fields<Save>& f) {
    f.field("extensionType", &Save::extensionType);
    f.field("sceneID", &Save::sceneID);
}

// ---- keys ----

std::string_view Save::sceneText() {
    // haveText_ is needed because textFor_ starts at 0: without it a sceneID of 0 would match at
    // once and give an empty text. Comparing sceneID each time catches a change of the public
    // field.
    if (!haveText_ || textFor_ != sceneID) {
        auto r = std::to_chars(sceneText_, sceneText_ + sizeof sceneText_, sceneID);
        sceneLength_ = static_cast<unsigned char>(r.ptr - sceneText_);
        textFor_ = sceneID;
        haveText_ = true;
    }
    return {sceneText_, sceneLength_};
}

// Returns a reference into the memo: a later call that lands in the same slot overwrites it, so a
// caller must finish with one key before composing the next. With sceneID 3, "Pos" and 'x' give
// "Pos3x".
const std::string& Save::composed(std::string_view key, char letter) {
    // The scripts that save every frame use the same few keys again and again: their composed
    // keys are kept, so a save costs a compare here instead of building the key anew.
    size_t slot = (key.size() * 7 + static_cast<unsigned char>(letter) +
                   (key.empty() ? 0 : static_cast<unsigned char>(key.back()))) %
                  kRecentKeys;
    RecentKey& r = recent_[slot];
    // The slot number is only a hint: scene, letter and whole source text must agree, so two keys
    // that share a slot merely displace each other, and a changed sceneID misses.
    if (r.used && r.scene == sceneID && r.letter == letter && sameText(r.source, key)) return r.key;
    r.used = true;
    r.scene = sceneID;
    r.letter = letter;
    r.source.assign(key);
    r.key.assign(key);
    r.key.append(sceneText());
    if (letter) r.key += letter;
    return r.key;
}

// The letter stands before the scene text here, after it in composed(): "Pos", 2 and 'x' in scene
// 3 give "Pos2x3". Elements share the one buffer key_, which the next call overwrites.
const std::string& Save::element(std::string_view key, int i, char letter) {
    key_.assign(key);
    appendInt(key_, i);
    if (letter) key_ += letter;
    key_.append(sceneText());
    return key_;
}

// The array's own key is not part of this text, so arrays of one element type in a scene share the
// entry.
const std::string& Save::lengthKey(const char* lengthText) {
    length_.assign(lengthText);
    length_.append(sceneText());
    return length_;
}

int Save::storedLength(const char* lengthText) {
    int n = prefs().getInt(lengthKey(lengthText));
    if (n <= 0) return 0;
    if (n > kMaxArrayLength) {
        // length_ still holds the key that lengthKey made above, so the message can name the
        // entry.
        log().error("Save: " + length_ + " records " + std::to_string(n) + " elements; reading the first " +
                    std::to_string(kMaxArrayLength));
        return kMaxArrayLength;
    }
    return n;
}

// ---- the double's text ----

std::string Save::formatDouble(double value) {
    // NaN and the infinities must leave first: to_chars writes them without the digits and
    // exponent taken apart below.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    // 15 significant digits, rounded once: d.dddddddddddddde[+-]x
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // Trailing zeros go, but one digit stays. 0.1 + 0.2 gives 3.00000000000000e-01, so the digits
    // shrink to "3" and the result is "0.3".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Exponents from -4 to 14 are written without E; outside that range 0.00001 becomes "1E-05"
    // and 1e15 becomes "1E+15".
    if (exponent >= -4 && exponent <= 14) {
        if (exponent >= 0) {
            // The digits before the point number exponent + 1: 12.5 has digits "125" and exponent
            // 1, so the point follows two of them; 1500 has "15" and exponent 3, so two zeros are
            // added.
            size_t whole = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        } else {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    int mag = std::abs(exponent);
    if (mag < 10) out += '0';
    appendInt(out, mag);
    return out;
}

// Returns true only if the whole trimmed text is a number, NaN or an infinity; on false, out is
// left untouched. The scan builds a cleaned text, which from_chars then converts.
bool Save::parseDouble(std::string_view text, double& out) {
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equalsNoCase(body, "NaN")) {
        out = std::nan("");
        return true;
    }
    if (equalsNoCase(body, "Infinity") || body == "\xE2\x88\x9E") {  // also the sign U+221E
        out = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }

    // digits[,digits...][.digits][e[+-]digits], cleaned of group separators for the conversion.
    std::string clean = negative ? "-" : "";
    size_t i = 0;
    int wholeDigits = 0, fracDigits = 0, leadingZeros = 0;
    bool significant = false;
    // Commas after the first digit are skipped wherever they stand: "1,234.5" is cleaned to
    // "1234.5".
    for (; i < body.size(); ++i) {
        char c = body[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            ++wholeDigits;
            if (c != '0') significant = true;
            if (!significant) ++leadingZeros;
        } else if (c == ',' && wholeDigits > 0) {
            continue;  // a group separator
        } else {
            break;
        }
    }
    int fracLeadingZeros = 0;
    if (i < body.size() && body[i] == '.') {
        clean += '.';
        for (++i; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
            clean += body[i];
            ++fracDigits;
            if (body[i] != '0') significant = true;
            if (!significant) ++fracLeadingZeros;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." does not.
    if (wholeDigits + fracDigits == 0) return false;
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) expNegative = body[j++] == '-';
        if (j >= body.size() || body[j] < '0' || body[j] > '9') return false;
        clean += 'e';
        if (expNegative) clean += '-';
        for (; j < body.size() && body[j] >= '0' && body[j] <= '9'; ++j) {
            clean += body[j];
            // Growth stops once the value reaches 100000, so a long run of digits cannot overflow
            // it; clean still receives them all for from_chars.
            if (exponent < 100000) exponent = exponent * 10 + (body[j] - '0');
        }
        if (expNegative) exponent = -exponent;
        i = j;
    }
    if (i != body.size()) return false;

    double v = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero. The largest doubles are stored rounded
        // up to 15 digits, just past the largest double ("1.79769313486232E+308"): those read as
        // the largest double again, not as infinity.
        long long magnitude = wholeDigits - leadingZeros > 0 ? (wholeDigits - leadingZeros) + exponent
                                                             : exponent - fracLeadingZeros;
        // magnitude estimates the power of ten just above the value: "1e400" gives 1 + 400 = 401
        // and counts as too large, "0.001e-400" gives -400 - 2 = -402 and counts as too small.
        if (magnitude > 0) {
            long double wide = 0;
            auto w = std::from_chars(clean.data(), clean.data() + clean.size(), wide);
            bool nearMax = w.ec == std::errc() && std::fabs(wide) <= 1.79769313486232e308L;
            v = nearMax ? std::numeric_limits<double>::max() : HUGE_VAL;
        } else {
            v = 0.0;
        }
        // v carries no sign after either branch above, so it is put back here; a tiny negative
        // number becomes -0.0.
        if (negative) v = -v;
    } else if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) {
        return false;
    }
    out = v;
    return true;
}

// ---- single values ----

void Save::SaveBool(const std::string& key, bool value) {
    if (!writes()) return;
    const std::string& k = composed(key);
    // Must come before setInt: noteEvent compares the new value with the one still stored. It
    // composes no key, so k stays valid.
    noteEvent(key, k, value ? 1 : 0);
    prefs().setInt(k, value ? 1 : 0);
}

void Save::SaveInt(const std::string& key, int value) {
    if (!writes()) return;
    const std::string& k = composed(key);
    noteEvent(key, k, value);
    prefs().setInt(k, value);
}

// The first save of a value counts as an event, even of 0: the absent entry then reads as ~0 = -1.
void Save::noteEvent(const std::string& key, const std::string& composedKey, int value) {
    // one lookup: an absent key (or one of another type) reads as ~value, which differs from value
    if (prefs().getInt(composedKey, ~value) == value) return;
    ++events_;
    // This is the plain key, without the scene's number, so a reader such as SavedSign can compare
    // it with its own key texts.
    lastEvent_ = key;
}

bool Save::composes(std::string_view storedKey) {
    std::string_view id = sceneText();
    std::string_view k = storedKey;
    auto isLetter = [](char c) { return c == 'x' || c == 'y' || c == 'z' || c == 'w'; };
    // The size check keeps the start of substr from going below zero. In scene 3, "Pos3x" passes
    // here and "Door3" passes the test below.
    if (k.size() > id.size() && isLetter(k.back()) && k.substr(k.size() - 1 - id.size(), id.size()) == id)
        return true;  // a vector's component
    return k.size() > id.size() && k.substr(k.size() - id.size()) == id;
}

void Save::SaveFloat(const std::string& key, float value) {
    if (!writes()) return;
    prefs().setFloat(composed(key), value);
}

void Save::SaveString(const std::string& key, const std::string& text) {
    if (!writes()) return;
    prefs().setString(composed(key), text);
}

void Save::SaveDouble(const std::string& key, double value) {
    if (!writes()) return;
    // A float would keep only about seven of the digits, so a double is stored as text.
    prefs().setString(composed(key), formatDouble(value));
}

template <class V>
void Save::saveFloats(const std::string& key, const V& v) {
    Prefs& p = prefs();
    // Each key is used before the next is composed, as the reference from composed() requires. A
    // Vector3 "Pos" in scene 3 fills "Pos3x", "Pos3y" and "Pos3z".
    for (int c = 0; c < Components<V>::count; ++c)
        p.setFloat(composed(key, kLetters[c]), Components<V>::get(v, c));
}

template <class V>
V Save::loadFloats(const std::string& key) {
    Prefs& p = prefs();
    // Room for the four entries of a Quaternion; make() reads just the first count of them.
    float f[4] = {};
    for (int c = 0; c < Components<V>::count; ++c)
        f[c] = p.getFloat(composed(key, kLetters[c]));
    return Components<V>::make(f);
}

void Save::SaveVector2(const std::string& key, Vector2 vector) {
    if (writes()) saveFloats(key, vector);
}

void Save::SaveVector3(const std::string& key, Vector3 vector) {
    if (writes()) saveFloats(key, vector);
}

void Save::SaveQuaternion(const std::string& key, Quaternion quaternion) {
    if (writes()) saveFloats(key, quaternion);
}

bool Save::LoadBool(const std::string& key) {
    return prefs().getInt(composed(key)) != 0;
}

int Save::LoadInt(const std::string& key) {
    return prefs().getInt(composed(key));
}

float Save::LoadFloat(const std::string& key) {
    return prefs().getFloat(composed(key));
}

std::string Save::LoadString(const std::string& key) {
    return prefs().getString(composed(key));
}

double Save::LoadDouble(const std::string& key) {
    double v = 0;
    return parseDouble(prefs().getString(composed(key)), v) ? v : 0.0;
}

Vector2 Save::LoadVector2(const std::string& key) {
    return loadFloats<Vector2>(key);
}

Vector3 Save::LoadVector3(const std::string& key) {
    return loadFloats<Vector3>(key);
}

Quaternion Save::LoadQuaternion(const std::string& key) {
    return loadFloats<Quaternion>(key);
}

// ---- arrays ----
// Save: for each element in rising order its entries, then the length entry. Load: the length
// entry, then the elements in rising order.

template <class T, class Write>
void Save::saveArray(const std::vector<T>& array, int length, const char* lengthText, Write write) {
    Prefs& p = prefs();
    // The length entry is written inside the loop, so an empty array leaves an earlier length in
    // force. Elements stored by an earlier, longer array are not removed.
    for (size_t i = 0; i < array.size(); ++i) {
        write(p, static_cast<int>(i), array[i]);
        p.setInt(lengthKey(lengthText), length);
    }
}

template <class T, class Read>
std::vector<T> Save::loadArray(const char* lengthText, Read read) {
    std::vector<T> out(static_cast<size_t>(storedLength(lengthText)));
    Prefs& p = prefs();
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = read(p, static_cast<int>(i));
    return out;
}

template <class V>
void Save::saveVectorArray(const std::string& key, const std::vector<V>& array, int length,
                           const char* lengthText) {
    saveArray(array, length, lengthText, [&](Prefs& p, int i, const V& v) {
        for (int c = 0; c < Components<V>::count; ++c)
            p.setFloat(element(key, i, kLetters[c]), Components<V>::get(v, c));
    });
}

template <class V>
std::vector<V> Save::loadVectorArray(const std::string& key, const char* lengthText) {
    return loadArray<V>(lengthText, [&](Prefs& p, int i) {
        float f[4] = {};
        for (int c = 0; c < Components<V>::count; ++c)
            f[c] = p.getFloat(element(key, i, kLetters[c]));
        return Components<V>::make(f);
    });
}

void Save::SaveFloatArray(const std::string& key, const std::vector<float>& array, int length) {
    // The length text must be the same in the matching Load, which finds the number of elements
    // under it alone.
    saveArray(array, length, "LengthFloat",
              [&](Prefs& p, int i, float v) { p.setFloat(element(key, i), v); });
}

void Save::SaveIntArray(const std::string& key, const std::vector<int>& array, int length) {
    // Array elements go straight to the store, so unlike SaveInt they count no event.
    saveArray(array, length, "LengthInt", [&](Prefs& p, int i, int v) { p.setInt(element(key, i), v); });
}

void Save::SaveBoolArray(const std::string& key, const std::vector<bool>& array, int length) {
    saveArray(array, length, "LengthBool",
              [&](Prefs& p, int i, bool v) { p.setInt(element(key, i), v ? 1 : 0); });
}

void Save::SaveStringArray(const std::string& key, const std::vector<std::string>& array, int length) {
    saveArray(array, length, "LengthString",
              [&](Prefs& p, int i, const std::string& v) { p.setString(element(key, i), v); });
}

void Save::SaveDoubleArray(const std::string& key, const std::vector<double>& array, int length) {
    saveArray(array, length, "LengthDouble",
              [&](Prefs& p, int i, double v) { p.setString(element(key, i), formatDouble(v)); });
}

void Save::SaveVector2Array(const std::string& key, const std::vector<Vector2>& array, int length) {
    saveVectorArray(key, array, length, "LengthVector2");
}

void Save::SaveVector3Array(const std::string& key, const std::vector<Vector3>& array, int length) {
    saveVectorArray(key, array, length, "LengthVector3");
}

void Save::SaveQuaternionArray(const std::string& key, const std::vector<Quaternion>& array, int length) {
    saveVectorArray(key, array, length, "LengthQuaternion");
}

std::vector<float> Save::LoadFloatArray(const std::string& key) {
    return loadArray<float>("LengthFloat", [&](Prefs& p, int i) { return p.getFloat(element(key, i)); });
}

std::vector<int> Save::LoadIntArray(const std::string& key) {
    return loadArray<int>("LengthInt", [&](Prefs& p, int i) { return p.getInt(element(key, i)); });
}

std::vector<bool> Save::LoadBoolArray(const std::string& key) {
    return loadArray<bool>("LengthBool", [&](Prefs& p, int i) { return p.getInt(element(key, i)) != 0; });
}

std::vector<std::string> Save::LoadStringArray(const std::string& key) {
    return loadArray<std::string>("LengthString",
                                  [&](Prefs& p, int i) { return p.getString(element(key, i)); });
}

std::vector<double> Save::LoadDoubleArray(const std::string& key) {
    return loadArray<double>("LengthDouble", [&](Prefs& p, int i) {
        // v starts anew for each element, so a text that does not parse gives 0.0 there and does
        // not disturb the others.
        double v = 0;
        return parseDouble(p.getString(element(key, i)), v) ? v : 0.0;
    });
}

std::vector<Vector2> Save::LoadVector2Array(const std::string& key) {
    return loadVectorArray<Vector2>(key, "LengthVector2");
}

std::vector<Vector3> Save::LoadVector3Array(const std::string& key) {
    return loadVectorArray<Vector3>(key, "LengthVector3");
}

std::vector<Quaternion> Save::LoadQuaternionArray(const std::string& key) {
    // Components without an entry read as 0, so an element never saved comes back as four zeros,
    // not as the identity rotation.
    return loadVectorArray<Quaternion>(key, "LengthQuaternion");
}

}  // namespace gloam
