// Numbers as the option texts show them: the shortest text that reads back as the same float, so
// a whole number shows without decimals ("150", "87.5", "0.35"); very large or small values in
// exponent form ("1E+15", "1E-05"); "NaN", "Infinity", "-Infinity".
#pragma once

#include <string>

namespace gloam {

std::string numberText(float value);

}  // namespace gloam
