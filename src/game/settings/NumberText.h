// Numbers as the option texts show them: seven significant digits with trailing zeros dropped, so
// a whole number shows without decimals ("150", "87.5", "0.78"); exponent form for very large or
// small values ("1E+08", "1E-05"); "NaN", "Infinity", "-Infinity".
#pragma once

#include <string>

namespace gloam {

std::string numberText(float value);

}  // namespace gloam
