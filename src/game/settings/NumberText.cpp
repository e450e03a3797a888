#include "game/settings/NumberText.h"

#include <cmath>
#include <cstdio>

namespace gloam {

std::string numberText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";  // also -0
    // Seven significant digits with trailing zeros dropped; exponent form below 1E-04 and from
    // 1E+07 on.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    std::string out = buf;
    if (auto e = out.find('e'); e != std::string::npos) out[e] = 'E';
    return out;
}

}  // namespace gloam
