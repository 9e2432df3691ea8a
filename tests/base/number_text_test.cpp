// The library's number text against the C library's: a table of a few
// million doubles (random bit patterns, the ranges of kernel values and of
// the statistics, subnormals, powers of ten and their neighbours, ties of
// the rounding, whole numbers, the numbers of a model file) written in
// every format that the library and libsvm write, and each text read back;
// a table of odd texts read as strtod reads them; and the formats of
// text_vformat.
//
// The reference is glibc: on Linux every text and every value read is
// compared with glibc's snprintf and strtod, and a digest of all of them
// is compared with the one that Linux gives, written below, so that the
// DLL under Wine, which compares with the same digest, writes and reads
// exactly the bytes of Linux.  Under Wine the texts are also compared with
// mingw-w64's own printf, under the FPU state that the test program starts
// with, where the two agree (all but the sign of a NaN).
#include "base/number_text.h"

#include "test_support.h"

#include "barsvm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Format {
    const char *printf_format;
    char conversion;
    int precision;
    int width;
};

// Every format of a double in the library's and libsvm's files and lines:
// the model's numbers and its features, the range files, report and
// exports, the exports' bar stamps, libsvm's progress lines.
const Format formats[] = {
    {"%.17g", 'g', 17, 0}, {"%.8g", 'g', 8, 0}, {"%g", 'g', -1, 0},
    {"%10.0f", 'f', 0, 10}, {"%f", 'f', -1, 0},
};

uint64_t bits_of(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double double_of(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A generator that every platform runs alike.
struct SplitMix {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), from 53 random bits.
    double unit() { return (double)(next() >> 11) / 9007199254740992.0; }
};

// FNV-1a over everything written and read.
struct Digest {
    uint64_t hash = 14695981039346656037ull;
    void add(const void *bytes, size_t length)
    {
        const unsigned char *at = static_cast<const unsigned char *>(bytes);
        for (size_t i = 0; i < length; i++)
            hash = (hash ^ at[i]) * 1099511628211ull;
    }
    void add_value(double value)
    {
        // A NaN by its sign alone: strtod keeps a "nan(...)" payload that
        // from_chars drops, and no file of the library holds a NaN it
        // reads back.
        uint64_t bits = std::isnan(value) ? (std::signbit(value) ? 1 : 2) : bits_of(value);
        add(&bits, sizeof bits);
    }
};

// The values of the table, the same on every platform.
std::vector<double> table_values()
{
    std::vector<double> values;
    SplitMix random{20240611};
    // Random bit patterns: every exponent, NaNs and infinities included.
    for (int i = 0; i < 600000; i++)
        values.push_back(double_of(random.next()));
    // Kernel values and coefficients (-1e3 ... 1e3), scaled features
    // (around -10 ... 10), the statistics of features in points (up to
    // 1e7) and of tiny ones: a random sign, a random exponent of ten in
    // each range and a random mantissa.
    const int ranges[][2] = {{-3, 3}, {-1, 1}, {-8, 7}, {-30, -8}};
    for (const auto &range : ranges)
        for (int i = 0; i < 250000; i++) {
            uint64_t decades = (uint64_t)(range[1] - range[0] + 1);
            double decade = std::pow(10.0, range[0] + (int)(random.next() % decades));
            double value = (1.0 + 9.0 * random.unit()) * decade;
            values.push_back(random.next() & 1 ? -value : value);
        }
    // Subnormals, and the smallest normals.
    for (int i = 0; i < 100000; i++)
        values.push_back(double_of((random.next() >> 12) | (i & 1 ? 1ull << 63 : 0)));
    for (int i = 0; i < 1000; i++)
        values.push_back(double_of(0x0010000000000000ull + (uint64_t)i));
    // Powers of ten and the doubles next to them, digits times powers of
    // ten, and those with 8 and 17 significant digits next to a tie of
    // the rounding (the halves of %10.0f among them).
    for (int k = -323; k <= 308; k++) {
        char text[32];
        std::snprintf(text, sizeof text, "1e%d", k);
        double power = std::strtod(text, nullptr);
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)})
            values.push_back(v);
        for (int d = 2; d <= 9; d++) {
            std::snprintf(text, sizeof text, "%de%d", d, k);
            values.push_back(std::strtod(text, nullptr));
            std::snprintf(text, sizeof text, "%d.5e%d", d, k);
            values.push_back(std::strtod(text, nullptr));
        }
    }
    for (int i = 0; i < 100000; i++) {
        double whole = std::floor(random.unit() * 4e9);
        values.push_back(whole);
        values.push_back(whole + 0.5);
        values.push_back(-(whole + 0.5));
        values.push_back(std::nextafter(whole + 0.5, 0.0));
    }
    for (int i = 0; i < 100000; i++) {
        // 8 and 17 significant digits with a 5 after them.
        double mantissa = 1.0 + 9.0 * random.unit();
        int exponent = (int)(random.next() % 40) - 20;
        char text[64];
        std::snprintf(text, sizeof text, "%.7fe%d", mantissa, exponent);
        std::string tie = std::string(text, std::strchr(text, 'e')) + "5" + std::strchr(text, 'e');
        values.push_back(std::strtod(tie.c_str(), nullptr));
        std::snprintf(text, sizeof text, "%.16fe%d", mantissa, exponent);
        tie = std::string(text, std::strchr(text, 'e')) + "5" + std::strchr(text, 'e');
        values.push_back(std::strtod(tie.c_str(), nullptr));
    }
    for (double v : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), 1.0 / 27,
                     0.001, 0.1, 0.5, 1.5, 2.5, 100.0, 1e-5, 1e15, 1e16, 1e17, 123456.5,
                     1.7976931348623157e308, 4.9406564584124654e-324, 2.2250738585072014e-308})
        values.push_back(v);
    return values;
}

// What glibc writes for these values and formats, and the value that its
// strtod reads from each text, as a digest (see the top of this file).
const uint64_t linux_digest = 0x46112516e1b98249ull;

std::string c_library_text(const Format &format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format.printf_format, value);
    return text;
}

TEST(NumberText, EveryFormatWritesAndReadsThePrintfAndStrtodOfLinux)
{
    std::vector<double> values = table_values();
    ASSERT_GT(values.size(), 2000000u);
    Digest digest;
    long texts = 0, text_differences = 0, value_differences = 0;
    for (double value : values)
        for (const Format &format : formats) {
            char text[NUMBER_TEXT_SIZE];
            size_t length =
                number_format(text, value, format.conversion, format.precision, format.width);
            ASSERT_EQ(std::strlen(text), length);
            digest.add(text, length + 1);
            texts++;
#ifdef _WIN32
            bool compared = !std::isnan(value);
#else
            bool compared = true;
#endif
            if (compared && c_library_text(format, value) != text && text_differences++ < 10)
                ADD_FAILURE() << format.printf_format << " of " << std::hexfloat << value
                              << ": " << text << ", the C library's "
                              << c_library_text(format, value);
            char *end;
            double read = number_parse(text, &end);
            EXPECT_EQ(text + length, end) << text;
            digest.add_value(read);
#ifndef _WIN32
            double expected = std::strtod(text, nullptr);
            Digest a, b;
            a.add_value(read);
            b.add_value(expected);
            if (a.hash != b.hash && value_differences++ < 10)
                ADD_FAILURE() << "read " << text << " as " << std::hexfloat << read
                              << ", strtod " << expected;
#endif
            // The 17 digits of "%.17g" give back every double exactly.
            if (format.precision == 17 && !std::isnan(value))
                EXPECT_EQ(bits_of(value), bits_of(read)) << text;
        }
    EXPECT_EQ(0, text_differences);
    EXPECT_EQ(0, value_differences);
    std::printf("%ld texts of %zu values; digest %016llx\n", texts, values.size(),
                (unsigned long long)digest.hash);
    EXPECT_EQ(linux_digest, digest.hash);
}

// Texts that no format writes, read as strtod reads them: where it stops,
// signs, spaces, hexadecimal numbers, infinities and NaNs, magnitudes out
// of range, long digit strings, texts with no number.
TEST(NumberText, OddTextsAreReadAsStrtodReadsThem)
{
    std::vector<std::string> texts = {
        "", " ", "-", "+", "x", ".", "-.", "e5", ".e5", "+-1", "--1", "-+1", "1", " \t\n\v\f\r1",
        "+1.5", "-0", "-0.0e-5", "1e", "1e+", "1e-x", "1.5E3", "1.5e+3x", "5.", ".5", "00012",
        "1..2", "1.2.3", "1e5.5", "0x", "0x1", "0X1P3", "0x1p", "0x1p-", "-0x1.8p+1", "0x.8",
        "0x.", "0xg", "0x-1", "0x1.fffffffffffffp1023", "0x1.fffffffffffff8p1023",
        "0x1p-1074", "0x1p-1075", "0x1p-1076", "0x1.8p-1075", "inf", "-INF", "Infinity",
        "infinit", "infinityx", "nan", "-NaN", "nan(123)", "nan(", "nan()", "nanx", "in",
        "1e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e400",
        "1e-320", "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
        "1e-324", "-1e-400", "1e99999999999999999999", "1e-99999999999999999999",
        "0e999999", "0.000000000000000000000000000001e30", "123456789012345678901234567890",
        "9007199254740993", "9007199254740992e1", "9007199254740993e-1",
        "12345679e22", "8.9884656743115795e307", "2.2250738585072011e-308",
        "0.0000000000000000000000000000000000000000000000000000000000001234567890123456789"};
    // 800 digits around a tie, and long strings of zeros.
    texts.push_back("1." + std::string(800, '0') + "1");
    texts.push_back("9007199254740993" + std::string(300, '0') + "e-300");
    texts.push_back("0." + std::string(400, '0') + "1e400");
    SplitMix random{7};
    for (int i = 0; i < 20000; i++) {
        // Random decimal texts: digits, point, exponent.
        std::string text = random.next() & 1 ? "-" : "";
        int digits = 1 + (int)(random.next() % 25);
        int point = (int)(random.next() % (uint64_t)(digits + 1));
        for (int d = 0; d < digits; d++) {
            if (d == point)
                text += '.';
            text += (char)('0' + random.next() % 10);
        }
        text += "e" + std::to_string((int)(random.next() % 660) - 340);
        texts.push_back(text);
    }
    Digest digest;
    for (const std::string &text : texts) {
        char *end;
        double read = number_parse(text.c_str(), &end);
        digest.add_value(read);
        int64_t taken = end - text.c_str();
        digest.add(&taken, sizeof taken);
#ifndef _WIN32
        char *expected_end;
        double expected = std::strtod(text.c_str(), &expected_end);
        Digest a, b;
        a.add_value(read);
        b.add_value(expected);
        EXPECT_EQ(b.hash, a.hash) << "\"" << text << "\": " << std::hexfloat << read
                                  << ", strtod " << expected;
        EXPECT_EQ(expected_end - text.c_str(), taken) << "\"" << text << "\"";
#endif
    }
    std::printf("%zu texts; digest %016llx\n", texts.size(), (unsigned long long)digest.hash);
    EXPECT_EQ(0xdb2d23282e2c72e8ull, digest.hash);
}

std::string formatted(const char *format, ...)
{
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    int length = text_vformat(text, sizeof text, format, arguments);
    va_end(arguments);
    return length < 0 ? "(refused)" : std::to_string(length) + ":" + text;
}

TEST(NumberText, TextFormatWritesTheLibrarysFormatsAndRefusesOthers)
{
    EXPECT_EQ("29:1 2.5 -1.25e-05 text 100% ab|",
              formatted("%d %g %g %s 100%% %.*s|", 1, 2.5, -1.25e-5, "text", 2, "abcdef"));
    EXPECT_EQ("27:0.037037037037037035 1:0.2 ", formatted("%.17g %d:%.8g ", 1.0 / 27, 1, 0.2));
    EXPECT_EQ("25:1199145600,-7,0.500000,-2",
              formatted("%10.0f,%d,%f,%g", 1199145600.0, -7, 0.5, -2.0));
    EXPECT_EQ("10:       nan", formatted("%10.0f", std::nan("")));
    // A precision that stops before the end of a text that has none.
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ("2:ab", formatted("%.*s", 2, unterminated));
    // Cut to the buffer, with the whole length returned.
    EXPECT_EQ("100:" + std::string(63, 'x'), formatted("%s", std::string(100, 'x').c_str()));
    for (const char *other : {"%x", "%5d", "%e", "%-5g", "%ld", "%.20g", "%lf", "%c", "%"})
        EXPECT_EQ("(refused)", formatted(other, 1)) << other;
}

// The numbers of a model file and its statistics, read back and written
// again in the formats that wrote them.
TEST(NumberText, TheNumbersOfAModelFileReadAndWriteAsTheCLibrarys)
{
    ScratchDir scratch;
    Bars bars = random_bars(600, 11);
    RunArgs args;
    args.history_bars = 600;
    args.predict_bars = 40;
    args.base_name = scratch.file("model");
    args.scaling_method = BARSVM_SCALE_STANDARD_SAVED;
    ASSERT_EQ(0, run_example5(bars, args, nullptr));
    std::string model = read_file(scratch.file("model.mod"));
    long numbers = 0;
    for (size_t at = 0; at < model.size();) {
        size_t end = model.find_first_of(" \r\n", at);
        std::string token = model.substr(at, end - at);
        at = end == std::string::npos ? model.size() : end + 1;
        size_t colon = token.find(':');
        std::string number = colon == std::string::npos ? token : token.substr(colon + 1);
        if (number.empty() || !(std::isdigit((unsigned char)number[0]) || number[0] == '-'))
            continue;
        double value = number_parse(number.c_str(), nullptr);
        for (const Format &format : formats) {
            char text[NUMBER_TEXT_SIZE];
            number_format(text, value, format.conversion, format.precision, format.width);
            EXPECT_EQ(c_library_text(format, value), text) << number;
        }
        EXPECT_EQ(std::strtod(number.c_str(), nullptr), value) << number;
        numbers++;
    }
    EXPECT_GT(numbers, 1000);
}

}  // namespace
