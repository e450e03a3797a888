// Numbers as text and text as numbers: the one place the game and the engine turn floating-point
// values into the texts they store or list, and read them back. The output is the same on every
// build (the desktop's and the browser's standard libraries differ; these functions do not), so a
// stored text stays byte for byte what it was.
#pragma once

#include <string>
#include <string_view>

namespace gloam {

// The shortest text that reads back as exactly `v`, in fixed notation when that is no longer
// than the scientific one: "0.1", "123456790", "1e+20", "1.5e-07", "-0", "inf", "-inf", "nan".
std::string shortestText(float v);

// `v` in scientific notation with `fractionDigits` digits after the point, rounded once to
// nearest: scientificText(123456.0, 3) is "1.235e+05". Infinities and NaNs as "inf", "nan".
std::string scientificText(double v, int fractionDigits);

// Reads a whole text: [-]digits[.digits][(e|E)[+|-]digits] (either side of the point may be
// empty, not both), or "inf", "infinity", "nan", "nan(...)" in any case. No leading '+', no
// spaces, no hexadecimal. OutOfRange: the value is too large for the type, or too small and not
// zero (it would read as zero); `out` is left as it was then, as it is for Invalid.
enum class NumberRead { Ok, Invalid, OutOfRange };
NumberRead readNumber(std::string_view text, float& out);
NumberRead readNumber(std::string_view text, double& out);
NumberRead readNumber(std::string_view text, long double& out);

}  // namespace gloam
