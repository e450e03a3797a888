#include "game/settings/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gloam {

std::string numberText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    // The shortest digits that read back as v, as d.ddde±x.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    int exponent = std::atoi(sci.c_str() + e + 1);
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point: "d" followed by the fraction digits

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        } else if (size_t(exponent) + 1 >= digits.size()) {
            out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    int ax = std::abs(exponent);
    out += std::string("E") + (exponent < 0 ? "-" : "+") + (ax < 10 ? "0" : "") + std::to_string(ax);
    return out;
}

}  // namespace gloam
