// Number texts: one table of cases with the texts written out, run by the desktop build and by the
// browser build (under node), so both write and read the same bytes.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <version>

#include "platform/compat/bit.h"

#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

namespace gloam {
namespace {

// Checks the writing and reading of numbers from three sides: tables of fixed texts, random floats
// written and read back to the same bits, and a comparison with to_chars where the library has it.
// Values are mostly compared as bits, because == takes 0 and -0 for equal and a NaN for unequal to
// itself. The random generators have fixed seeds, so a failure comes back on the next run.
TEST(NumberText, ShortestFloatTexts) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {2.0f / 3.0f, "0.6666667"},
        {1234.5f, "1234.5"},
        {100.0f, "100"},
        {0.001f, "0.001"},
        {1e-4f, "1e-04"},  // "0.0001" is one character longer
        {1e-5f, "1e-05"},
        {1.5e-7f, "1.5e-07"},
        {16777216.0f, "16777216"},
        {123456792.0f, "123456792"},  // a whole number keeps every digit in fixed notation
        {33951672.0f, "33951672"},
        {1e15f, "1e+15"},
        {1e16f, "1e+16"},
        {1e20f, "1e+20"},
        {7e22f, "7e+22"},
        {3.4028235e38f, "3.4028235e+38"},
        {-3.4028235e38f, "-3.4028235e+38"},
        {1.17549435e-38f, "1.1754944e-38"},
        {1e-45f, "1e-45"},  // the smallest subnormal
        // powers of two, where the gap below is half the gap above
        {0x1p-96f, "1.2621775e-29"},
        {0x1p87f, "1.5474251e+26"},
        {0x1p90f, "1.2379401e+27"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (auto& c : cases)
        EXPECT_EQ(shortestText(c.v), c.text) << "bits " << std::hex << bitCast<std::uint32_t>(c.v);
}

// The number of digits counts those after the point, so 14 gives 15 significant digits. Values
// such as 2.5, 0.125 and 0.375 are exact in binary and make true ties: 0.125 with one digit lies
// midway between 1.2e-01 and 1.3e-01 and goes to the even 2, while 0.375 goes up to 3.8e-01.
TEST(NumberText, ScientificTexts) {
    const struct {
        double v;
        int digits;
        const char* text;
    } cases[] = {
        {123456.0, 14, "1.23456000000000e+05"},
        {0.1, 14, "1.00000000000000e-01"},
        {-0.0, 14, "-0.00000000000000e+00"},
        {1.7976931348623157e308, 14, "1.79769313486232e+308"},
        {4.9406564584124654e-324, 14, "4.94065645841247e-324"},
        {2.5, 0, "2e+00"},  // an exact tie goes to the even digit
        {0.125, 1, "1.2e-01"},
        {0.375, 1, "3.8e-01"},
        {1e100, 3, "1.000e+100"},
        {std::numeric_limits<double>::infinity(), 14, "inf"},
    };
    for (auto& c : cases)
        EXPECT_EQ(scientificText(c.v, c.digits), c.text) << c.v;
}

// The range is judged for the type being read into, so one text can have two outcomes: 1e-46 is an
// ordinary double but lies below half the smallest float. Text left over at the end, or a space at
// either end, makes the whole text invalid.
TEST(NumberText, ReadsWholeTextsAndJudgesRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        NumberRead result;
        double value;  // of the double read
        NumberRead floatResult;
    } cases[] = {
        {"0", NumberRead::Ok, 0.0, NumberRead::Ok},
        {"-0", NumberRead::Ok, -0.0, NumberRead::Ok},
        {"12", NumberRead::Ok, 12.0, NumberRead::Ok},
        {"00012", NumberRead::Ok, 12.0, NumberRead::Ok},
        {"-.5", NumberRead::Ok, -0.5, NumberRead::Ok},
        {"1.", NumberRead::Ok, 1.0, NumberRead::Ok},
        {"1.5E+3", NumberRead::Ok, 1500.0, NumberRead::Ok},
        {"0e999999", NumberRead::Ok, 0.0, NumberRead::Ok},
        {"1e-310", NumberRead::Ok, 1e-310, NumberRead::OutOfRange},  // subnormal double, zero float
        {"1e-45", NumberRead::Ok, 1e-45, NumberRead::Ok},
        {"1e-46", NumberRead::Ok, 1e-46, NumberRead::OutOfRange},
        {"2e-324", NumberRead::OutOfRange, 0, NumberRead::OutOfRange},
        {"1e400", NumberRead::OutOfRange, 0, NumberRead::OutOfRange},
        {"1.7976931348623157e308", NumberRead::Ok, 1.7976931348623157e308, NumberRead::OutOfRange},
        {"1.7976931348623159e308", NumberRead::OutOfRange, 0, NumberRead::OutOfRange},
        {"3.4028235e38", NumberRead::Ok, 3.4028235e38, NumberRead::Ok},
        {"3.4028236e38", NumberRead::Ok, 3.4028236e38, NumberRead::OutOfRange},
        {"inf", NumberRead::Ok, inf, NumberRead::Ok},
        {"-Infinity", NumberRead::Ok, -inf, NumberRead::Ok},
        {"INF", NumberRead::Ok, inf, NumberRead::Ok},
        {"", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"-", NumberRead::Invalid, 0, NumberRead::Invalid},
        {".", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"+1", NumberRead::Invalid, 0, NumberRead::Invalid},
        {" 1", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"1 ", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"1e", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"1e+", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"0x10", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"1,5", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"infinite", NumberRead::Invalid, 0, NumberRead::Invalid},
        {"nan(", NumberRead::Invalid, 0, NumberRead::Invalid},
    };
    for (auto& c : cases) {
        // No row holds -7, so a value that was not written can be told from one that was read,
        // even from a 0.
        double d = -7;
        EXPECT_EQ(readNumber(c.text, d), c.result) << '"' << c.text << '"';
        if (c.result == NumberRead::Ok)
            EXPECT_EQ(bitCast<std::uint64_t>(d), bitCast<std::uint64_t>(c.value)) << c.text;
        else
            EXPECT_EQ(d, -7) << "left as it was: " << c.text;
        float f = -7;
        EXPECT_EQ(readNumber(c.text, f), c.floatResult) << "float \"" << c.text << '"';
    }
    // A NaN stands apart from the table because its payload bits need not match a constant's; only
    // its kind and its sign are checked.
    double n = 0;
    ASSERT_EQ(readNumber("-nan(123)", n), NumberRead::Ok);
    EXPECT_TRUE(std::isnan(n) && std::signbit(n));
    // This text is slightly above the largest double, 1.7976931348623157e308, so reading it
    // through a double would be out of range. It has to be read at the width of long double.
    long double wide = 0;
    ASSERT_EQ(readNumber("1.79769313486232e308", wide), NumberRead::Ok);
    EXPECT_GT(wide, 1.7976931348623157e308L);
}

TEST(NumberText, ShortestFloatTextsReadBackExactly) {
    std::mt19937 rng(17);
    for (int i = 0; i < 20000; ++i) {
        // Any 32 bits taken as a float spread the cases over all exponents and both signs,
        // subnormals included, where a uniform range would give mostly large values.
        float v = bitCast<float>(std::uint32_t(rng()));
        // Infinities and NaNs are passed over, as the text of a NaN does not carry all its bits.
        if (!std::isfinite(v)) continue;
        std::string text = shortestText(v);
        float back = 0;
        ASSERT_EQ(readNumber(text, back), NumberRead::Ok) << text;
        ASSERT_EQ(bitCast<std::uint32_t>(back), bitCast<std::uint32_t>(v)) << text;
    }
}

#if defined(__cpp_lib_to_chars)
// Where the standard library has floating-point to_chars, the texts are its texts.
TEST(NumberText, ShortestFloatTextsAreThoseOfToChars) {
    auto check = [](float v) {
        char buf[64];
        // to_chars writes no closing zero, so the text ends at the pointer it returns.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        ASSERT_EQ(shortestText(v), std::string(buf, r.ptr))
            << "bits " << std::hex << bitCast<std::uint32_t>(v);
    };
    // From the smallest subnormal, 2^-149, to the largest power of two a float holds, 2^127, each
    // with the floats next to it on both sides. At e = -149 the lower neighbour is 0.
    for (int e = -149; e <= 127; ++e) {
        float p = std::ldexp(1.0f, e);
        check(p);
        check(std::nextafter(p, 0.0f));
        check(std::nextafter(p, std::numeric_limits<float>::infinity()));
    }
    std::mt19937 rng(4);
    for (int i = 0; i < 30000; ++i) {
        float v = bitCast<float>(std::uint32_t(rng()));
        if (std::isfinite(v)) check(v);
    }
    // The range passes 2^24 = 16777216, above which a float cannot hold every whole number, so
    // float(n) may round first and the text is that of the rounded value.
    for (std::uint32_t n = 0; n < 70000000u; n += 9973)  // whole numbers, where fixed notation pads
        check(float(n));
}
#endif

}  // namespace
}  // namespace gloam
