#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gloam {

namespace {

// d.ddd × 10^exp, `digits` without a sign or a point.
struct Decimal {
    std::string digits;
    int exp = 0;
};

// The decimal of `p` significant digits nearest to |v| (printf rounds once, to nearest).
Decimal nearestDecimal(double v, int p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, std::fabs(v));
    Decimal d;
    const char* s = buf;
    for (; *s && *s != 'e'; ++s)
        if (*s != '.') d.digits += *s;
    d.exp = std::atoi(s + 1);
    return d;
}

// The next decimal of as many digits above (up) or below `d`.
Decimal stepped(Decimal d, bool up) {
    std::string& g = d.digits;
    if (up) {
        size_t i = g.size();
        while (i > 0 && g[i - 1] == '9')
            g[--i] = '0';
        if (i == 0) {  // 9.99 -> 10.0: one digit more, so 1.00 one decade up
            g.insert(g.begin(), '1');
            g.pop_back();
            ++d.exp;
        } else {
            ++g[i - 1];
        }
    } else {
        size_t i = g.size();
        while (i > 0 && g[i - 1] == '0')
            g[--i] = '9';
        --g[i - 1];         // the first digit is never 0, so i > 0 here
        if (g[0] == '0') {  // 1.00 -> 0.999: the largest decimal of the decade below
            g.assign(g.size(), '9');
            --d.exp;
        }
    }
    return d;
}

std::string scientific(const Decimal& d) {
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", d.exp < 0 ? '-' : '+', std::abs(d.exp));
    return s + e;
}

// A whole number whose shortest digits end before the units is written with all its digits, as
// it is exactly: 33951672, not 33951670.
std::string fixed(const Decimal& d, double v) {
    const int n = int(d.digits.size());
    if (d.exp < 0) return "0." + std::string(size_t(-d.exp - 1), '0') + d.digits;
    if (n < d.exp + 1) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
        return buf;
    }
    if (n == d.exp + 1) return d.digits;
    return d.digits.substr(0, size_t(d.exp + 1)) + "." + d.digits.substr(size_t(d.exp + 1));
}

bool readsBackAs(const Decimal& d, float v) {
    return std::strtof(scientific(d).c_str(), nullptr) == std::fabs(v);
}

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lowerWord[i]) return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

template <class T>
T convert(const char* s);
template <>
float convert<float>(const char* s) {
    return std::strtof(s, nullptr);
}
template <>
double convert<double>(const char* s) {
    return std::strtod(s, nullptr);
}
template <>
long double convert<long double>(const char* s) {
    return std::strtold(s, nullptr);
}

template <class T>
NumberRead readAs(std::string_view text, T& out) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::string_view body = text.substr(i);
    if (sameLetters(body, "inf") || sameLetters(body, "infinity")) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return NumberRead::Ok;
    }
    if (body.size() >= 3 && sameLetters(body.substr(0, 3), "nan")) {
        std::string_view rest = body.substr(3);
        if (!rest.empty()) {
            if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return NumberRead::Invalid;
            for (char c : rest.substr(1, rest.size() - 2))
                if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
                    return NumberRead::Invalid;
        }
        out = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
        return NumberRead::Ok;
    }
    size_t digits = 0;
    bool nonZero = false;
    auto run = [&] {
        for (; i < text.size() && isDigit(text[i]); ++i, ++digits)
            nonZero = nonZero || text[i] != '0';
    };
    run();
    if (i < text.size() && text[i] == '.') {
        ++i;
        run();
    }
    if (digits == 0) return NumberRead::Invalid;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t first = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == first) return NumberRead::Invalid;
    }
    if (i != text.size()) return NumberRead::Invalid;
    // The C library rounds correctly on both builds; what it says of range differs (errno on a
    // subnormal result), so range is judged here: too large reads as infinity, too small as zero.
    const std::string copy(text);
    T v = convert<T>(copy.c_str());
    if (std::isinf(v) || (v == 0 && nonZero)) return NumberRead::OutOfRange;
    out = v;
    return NumberRead::Ok;
}

}  // namespace

std::string shortestText(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    Decimal d;
    for (int p = 1; p <= 9; ++p) {
        d = nearestDecimal(double(v), p);
        if (readsBackAs(d, v)) break;
        // Where the gap to the next float differs on the two sides (at a power of two), the
        // nearest decimal may fall outside on the narrow side while its neighbour on the wide
        // side reads back.
        bool above = std::strtod(scientific(d).c_str(), nullptr) > std::fabs(double(v));
        Decimal other = stepped(d, !above);
        if (readsBackAs(other, v)) {
            d = other;
            break;
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string f = fixed(d, double(v)), s = scientific(d);
    std::string sign = v < 0 ? "-" : "";
    return sign + (f.size() <= s.size() ? f : s);
}

std::string scientificText(double v, int fractionDigits) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*e",
                  fractionDigits < 0     ? 0
                  : fractionDigits > 400 ? 400
                                         : fractionDigits,
                  v);
    return buf;
}

NumberRead readNumber(std::string_view text, float& out) {
    return readAs(text, out);
}
NumberRead readNumber(std::string_view text, double& out) {
    return readAs(text, out);
}
NumberRead readNumber(std::string_view text, long double& out) {
    return readAs(text, out);
}

}  // namespace gloam
