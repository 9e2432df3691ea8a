// The exact text of a double: every finite double reads back as itself,
// the text means the value it stands for, and nothing but the one
// canonical form is read.
#include "scaling/hex_double.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string text_of(double value)
{
    char text[HEX_DOUBLE_SIZE];
    hex_double_format(text, value);
    return text;
}

uint64_t bits_of(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Parses the whole of text; false when it is refused or not all taken.
bool parse_all(const std::string &text, double *value)
{
    return hex_double_parse(text.data(), text.size(), value) == text.size();
}

TEST(HexDouble, CanonicalTexts)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.0, "0x0p+0"},
                 {-0.0, "-0x0p+0"},
                 {1.5, "0x1.8000000000000p+0"},
                 {-0.1, "-0x1.999999999999ap-4"},
                 {1024.0, "0x1.0000000000000p+10"},
                 {DBL_MAX, "0x1.fffffffffffffp+1023"},
                 {DBL_MIN, "0x1.0000000000000p-1022"},
                 {DBL_MIN - DBL_TRUE_MIN, "0x0.fffffffffffffp-1022"},
                 {-DBL_TRUE_MIN, "-0x0.0000000000001p-1022"},
                 {INFINITY, "inf"},
                 {-INFINITY, "-inf"},
                 {NAN, "nan"}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.text, text_of(c.value));
        EXPECT_LT(std::strlen(c.text), (size_t)HEX_DOUBLE_SIZE);
    }
}

// Random bit patterns over every exponent: the text reads back as the same
// bits, and the C library's own reading of the text (in the "C" locale of
// the tests) gives the same value.
TEST(HexDouble, EveryFiniteDoubleReadsBackAsItself)
{
    std::mt19937_64 random(20261224u);
    for (int i = 0; i < 200000; i++) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        std::string text = text_of(value);
        double back = 1.0;
        ASSERT_TRUE(parse_all(text, &back)) << text;
        ASSERT_EQ(bits, bits_of(back)) << text;
        ASSERT_EQ(bits, bits_of(std::strtod(text.c_str(), nullptr))) << text;
    }
}

TEST(HexDouble, ReadsOnlyTheCanonicalFormOfAFiniteNumber)
{
    const char *refused[] = {"",
                             "-",
                             "0x",
                             "1.5",
                             "0x1.8p+0",
                             "0X1.8000000000000p+0",
                             "0x1.8000000000000P+0",
                             "0x1.8000000000000p0",
                             "0x1.8000000000000p+",
                             "0x1.8000000000000p+01",
                             "0x1.8000000000000p-0",
                             "0x1.800000000000Ap+0",
                             "0x1.800000000000gp+0",
                             " 0x1.8000000000000p+0",
                             "+0x1.8000000000000p+0",
                             "0x2.0000000000000p+0",
                             "0x1.0000000000000p+1024",
                             "0x1.0000000000000p-1023",
                             "0x1.0000000000000p+99999",
                             "0x0.0000000000000p-1022",
                             "0x0.0000000000001p-1021",
                             "0x0.0p+0",
                             "inf",
                             "-inf",
                             "nan"};
    for (const char *text : refused) {
        double value = 7.0;
        EXPECT_EQ(0u, hex_double_parse(text, std::strlen(text), &value)) << text;
        EXPECT_EQ(7.0, value) << text;
    }
}

TEST(HexDouble, StopsAtTheEndOfTheNumberAndOfTheLength)
{
    const std::string text = "0x1.8000000000000p+12\t0x0p+0";
    double value;
    EXPECT_EQ(21u, hex_double_parse(text.data(), text.size(), &value));
    EXPECT_EQ(6144.0, value);
    // Cut inside the exponent, the text is shorter but still a number; cut
    // before its digits, it is none.
    EXPECT_EQ(20u, hex_double_parse(text.data(), 20, &value));
    EXPECT_EQ(3.0, value);
    EXPECT_EQ(0u, hex_double_parse(text.data(), 19, &value));
}

}  // namespace
