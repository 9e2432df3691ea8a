/*
 * Turns a double into hexadecimal text and back by working on its 64 bits directly: sign, 11
 * exponent bits and 52 fraction bits. The formatter takes these apart and writes the fraction as
 * 13 digits; the parser checks each part and joins the bits again. Zero has a short form of its
 * own, and subnormals keep a leading 0. The parser refuses other spellings, so each finite value
 * has one text.
 */
#include "scaling/hex_double.h"

#include <stdint.h>
#include <string.h>

namespace {

const int fraction_bits = 52;
const int fraction_digits = 13;
const int exponent_bias = 1023;
const int exponent_all_ones = 0x7ff;
const uint64_t fraction_mask = ((uint64_t)1 << fraction_bits) - 1;
const char digits[] = "0123456789abcdef";

// Upper-case digits count as no digit, since the formatter writes lower case only.
int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Writes the decimal digits of a positive int below 10000 at text. */
char *decimal_put(char *text, int number)
{
    // Digits come out lowest first, so 1022 is held as 2, 2, 0, 1 and copied backwards. The loop
    // runs once even for 0, which the exponent of 1.5 needs.
    char reversed[8];
    int count = 0;
    do {
        reversed[count++] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        *text++ = reversed[--count];
    return text;
}

}  // namespace

void hex_double_format(char *text, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int negative = (int)(bits >> 63);
    int biased = (int)((bits >> fraction_bits) & exponent_all_ones);
    uint64_t fraction = bits & fraction_mask;
    if (biased == exponent_all_ones) {
        // A NaN loses its sign and payload here; infinity keeps its sign.
        strcpy(text, fraction != 0 ? "nan" : negative ? "-inf" : "inf");
        return;
    }
    char *at = text;
    if (negative)
        *at++ = '-';
    if (biased == 0 && fraction == 0) {
        strcpy(at, "0x0p+0");
        return;
    }
    /* A subnormal has the leading digit 0 and the smallest exponent. */
    int exponent = biased == 0 ? 1 - exponent_bias : biased - exponent_bias;
    memcpy(at, biased == 0 ? "0x0." : "0x1.", 4);
    at += 4;
    // Takes four bits at a time from the top, with shifts from 48 down to 0: the fraction of 1.5
    // gives an 8 and then twelve zeros.
    for (int d = fraction_digits - 1; d >= 0; d--)
        *at++ = digits[(fraction >> (4 * d)) & 0xf];
    *at++ = 'p';
    *at++ = exponent < 0 ? '-' : '+';
    at = decimal_put(at, exponent < 0 ? -exponent : exponent);
    *at = '\0';
}

// Never reads past length, so text needs no terminator, and *value is left alone when 0 is
// returned.
size_t hex_double_parse(const char *text, size_t length, double *value)
{
    size_t at = 0;
    uint64_t sign = 0;
    if (at < length && text[at] == '-') {
        sign = (uint64_t)1 << 63;
        at++;
    }
    // at never exceeds length, so the unsigned subtraction cannot wrap. Four characters also cover
    // the two read after "0x".
    if (length - at < 4 || text[at] != '0' || text[at + 1] != 'x')
        return 0;
    at += 2;
    if (length - at >= 4 && memcmp(text + at, "0p+0", 4) == 0) {
        memcpy(value, &sign, sizeof sign);
        return at + 4;
    }
    char leading = text[at];
    if ((leading != '0' && leading != '1') || text[at + 1] != '.')
        return 0;
    at += 2;
    // Room for the 13 digits, the 'p', the sign and one exponent digit, so the reads up to the
    // exponent need no further check.
    if (length - at < (size_t)fraction_digits + 3)
        return 0;
    uint64_t fraction = 0;
    for (int d = 0; d < fraction_digits; d++) {
        int digit = hex_digit_value(text[at++]);
        if (digit < 0)
            return 0;
        fraction = fraction << 4 | (uint64_t)digit;
    }
    if (text[at] != 'p' || (text[at + 1] != '+' && text[at + 1] != '-'))
        return 0;
    int negative_exponent = text[at + 1] == '-';
    at += 2;
    /* Four digits at most, none of them a leading zero but for "+0". */
    int exponent = 0, exponent_digits = 0;
    // Takes up to five digits so that a fifth is seen and refused: "p+10230" must not pass as 1023
    // with a 0 left over.
    while (at < length && text[at] >= '0' && text[at] <= '9' && exponent_digits < 5) {
        exponent = exponent * 10 + (text[at++] - '0');
        exponent_digits++;
    }
    if (exponent_digits == 0 || exponent_digits > 4 ||
        (exponent_digits > 1 && text[at - exponent_digits] == '0') ||
        (negative_exponent && exponent == 0))
        return 0;
    if (negative_exponent)
        exponent = -exponent;
    uint64_t bits;
    if (leading == '1') {
        // Keeps the stored exponent within 1 to 2046, as 0 marks zero and subnormals and 2047
        // marks infinity and NaN. For 1.5 it is 0 + 1023.
        if (exponent < 1 - exponent_bias || exponent > exponent_bias)
            return 0;
        bits = (uint64_t)(exponent + exponent_bias) << fraction_bits | fraction;
    } else {
        /* Zero has its own form above. */
        if (exponent != 1 - exponent_bias || fraction == 0)
            return 0;
        // A subnormal's stored exponent is 0, so the fraction alone is the bit pattern.
        bits = fraction;
    }
    bits |= sign;
    memcpy(value, &bits, sizeof bits);
    return at;
}
