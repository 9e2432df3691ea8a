#include "base/number_text.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>
#include <system_error>

namespace {

int is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int lower(char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

/* The end of the characters that a number can be made of, "nan(...)"
   included, so that from_chars gets a bounded range without a strlen of
   the whole rest of the text. */
const char *number_span_end(const char *text)
{
    while (is_hex_digit(*text) || (*text >= 'g' && *text <= 'z') ||
           (*text >= 'G' && *text <= 'Z') || *text == '.' || *text == '+' || *text == '-' ||
           *text == '(' || *text == ')' || *text == '_')
        text++;
    return text;
}

/* 1 when the number at first, in base 10 or 16 (its exponent a power of 10
   or of 2), is large rather than small: from_chars reports both an overflow
   and an underflow to zero as out of range, and strtod makes the one an
   infinity and the other 0.  Such numbers lie beyond 1e308 or below
   1e-323, so the position of their first non-zero digit and their exponent
   tell them apart. */
int out_of_range_is_large(const char *first, const char *last, int base)
{
    const char *at = first;
    while (at < last && *at == '0')
        at++;
    long long magnitude = 0;
    while (at < last && (base == 16 ? is_hex_digit(*at) : is_digit(*at))) {
        magnitude++;
        at++;
    }
    if (at < last && *at == '.') {
        at++;
        if (magnitude == 0)
            while (at < last && *at == '0') {
                magnitude--;
                at++;
            }
        while (at < last && (base == 16 ? is_hex_digit(*at) : is_digit(*at)))
            at++;
    }
    if (base == 16)
        magnitude *= 4;
    if (at < last && lower(*at) == (base == 16 ? 'p' : 'e')) {
        at++;
        int negative = at < last && *at == '-';
        if (at < last && (*at == '-' || *at == '+'))
            at++;
        long long exponent = 0;
        for (; at < last && is_digit(*at); at++)
            if (exponent < 1000000000)
                exponent = exponent * 10 + (*at - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

const double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/* A decimal number whose digits, read as an integer, are at most 2^53 and
   whose power of ten is at most 22 either way: both are exact doubles, so
   one multiplication or division gives the correctly rounded value.  1
   with *value and *end set, or 0 for any other number (from_chars takes
   those).  from_chars makes this step on the x87 unit in mingw-w64's
   build, where the host's precision control can round its product twice;
   here it is made in the library's own SSE2 arithmetic. */
int exact_decimal(const char *first, const char *last, double *value, const char **end)
{
    const char *at = first;
    uint64_t digits = 0;
    int significant = 0, fraction = 0, seen = 0;
    for (; at < last && is_digit(*at); at++, seen++) {
        if (digits == 0 && *at == '0')
            continue;
        if (++significant > 19)
            return 0;
        digits = digits * 10 + (uint64_t)(*at - '0');
    }
    if (at < last && *at == '.') {
        for (at++; at < last && is_digit(*at); at++, seen++, fraction++) {
            if (digits == 0 && *at == '0')
                continue;
            if (++significant > 19)
                return 0;
            digits = digits * 10 + (uint64_t)(*at - '0');
        }
    }
    if (seen == 0)
        return 0;
    int exponent = 0;
    if (at < last && lower(*at) == 'e') {
        const char *mark = at + 1;
        int negative = mark < last && *mark == '-';
        if (mark < last && (*mark == '-' || *mark == '+'))
            mark++;
        if (mark < last && is_digit(*mark)) {
            for (; mark < last && is_digit(*mark); mark++)
                if (exponent < 100000)
                    exponent = exponent * 10 + (*mark - '0');
            exponent = negative ? -exponent : exponent;
            at = mark;
        }
    }
    exponent -= fraction;
    if (digits > ((uint64_t)1 << 53) || exponent < -22 || exponent > 22)
        return digits == 0 ? (*value = 0.0, *end = at, 1) : 0;
    double mantissa = (double)digits;
    *value = exponent < 0 ? mantissa / exact_powers_of_ten[-exponent]
                          : mantissa * exact_powers_of_ten[exponent];
    *end = at;
    return 1;
}

/* The number at first, without a sign: 1 with *value and *end set, or 0
   when none starts there. */
int unsigned_parse(const char *first, double *value, const char **end)
{
    const char *last = number_span_end(first);
    if (first[0] == '0' && lower(first[1]) == 'x' &&
        (is_hex_digit(first[2]) || (first[2] == '.' && is_hex_digit(first[3])))) {
        std::from_chars_result hex =
            std::from_chars(first + 2, last, *value, std::chars_format::hex);
        if (hex.ec == std::errc::result_out_of_range)
            *value = out_of_range_is_large(first + 2, hex.ptr, 16) ? HUGE_VAL : 0.0;
        *end = hex.ptr;
        return 1;
    }
    /* from_chars takes a minus sign of its own, strtod none after the
       sign. */
    if (*first == '-' || *first == '+')
        return 0;
    if (exact_decimal(first, last, value, end))
        return 1;
    std::from_chars_result decimal =
        std::from_chars(first, last, *value, std::chars_format::general);
    if (decimal.ec == std::errc::invalid_argument)
        return 0;
    if (decimal.ec == std::errc::result_out_of_range)
        *value = out_of_range_is_large(first, decimal.ptr, 10) ? HUGE_VAL : 0.0;
    *end = decimal.ptr;
    return 1;
}

/* The text that text_vformat makes: what fits of it, and its whole length. */
struct text_sink {
    char *text;
    size_t size;
    size_t length;
};

void sink_put(struct text_sink *sink, const char *characters, size_t count)
{
    if (sink->length + 1 < sink->size) {
        size_t room = sink->size - 1 - sink->length;
        memcpy(sink->text + sink->length, characters, count < room ? count : room);
    }
    sink->length += count;
}

}  // namespace

size_t number_format(char *text, double value, char conversion, int precision, int width)
{
    if (precision < 0)
        precision = 6;
    if (precision > NUMBER_PRECISION_MAX)
        precision = NUMBER_PRECISION_MAX;
    if (width > NUMBER_WIDTH_MAX)
        width = NUMBER_WIDTH_MAX;
    char *last = text + NUMBER_TEXT_SIZE - 1;
    std::to_chars_result written;
    if (conversion == 'f')
        written = std::to_chars(text, last, value, std::chars_format::fixed, precision);
    else
        written = std::to_chars(text, last, value, std::chars_format::general,
                                precision == 0 ? 1 : precision);
    size_t length = (size_t)(written.ptr - text);
    if ((int)length < width) {
        /* Right-aligned in the field, as printf pads without a flag. */
        size_t pad = (size_t)width - length;
        memmove(text + pad, text, length);
        memset(text, ' ', pad);
        length += pad;
    }
    text[length] = '\0';
    return length;
}

double number_parse(const char *text, char **end)
{
    const char *at = text;
    while (is_space(*at))
        at++;
    int negative = *at == '-';
    if (*at == '-' || *at == '+')
        at++;
    double value = 0.0;
    const char *after;
    if (!unsigned_parse(at, &value, &after)) {
        if (end != NULL)
            *end = const_cast<char *>(text);
        return 0.0;
    }
    if (end != NULL)
        *end = const_cast<char *>(after);
    return negative ? -value : value;
}

int text_vformat(char *text, size_t size, const char *format, va_list arguments)
{
    struct text_sink sink = {text, size, 0};
    for (const char *at = format; *at != '\0'; at++) {
        if (*at != '%') {
            const char *plain = at;
            while (at[1] != '\0' && at[1] != '%')
                at++;
            sink_put(&sink, plain, (size_t)(at - plain) + 1);
            continue;
        }
        at++;
        int width = 0, precision = -1, precision_given = 0;
        while (is_digit(*at) && width <= NUMBER_WIDTH_MAX)
            width = width * 10 + (*at++ - '0');
        if (*at == '.') {
            at++;
            precision_given = 1;
            precision = 0;
            if (*at == '*') {
                precision = va_arg(arguments, int);
                at++;
            } else {
                while (is_digit(*at) && precision <= NUMBER_PRECISION_MAX)
                    precision = precision * 10 + (*at++ - '0');
            }
        }
        char number[NUMBER_TEXT_SIZE];
        if ((*at == 'g' || *at == 'f') && width <= NUMBER_WIDTH_MAX &&
            precision <= NUMBER_PRECISION_MAX) {
            double value = va_arg(arguments, double);
            sink_put(&sink, number, number_format(number, value, *at, precision, width));
        } else if (*at == 'd' && width == 0 && !precision_given) {
            std::to_chars_result written =
                std::to_chars(number, number + sizeof number, va_arg(arguments, int));
            sink_put(&sink, number, (size_t)(written.ptr - number));
        } else if (*at == 's' && width == 0) {
            const char *string = va_arg(arguments, const char *);
            /* With a precision the text need not end within it. */
            size_t string_length;
            if (precision_given && precision >= 0) {
                const char *zero = (const char *)memchr(string, '\0', (size_t)precision);
                string_length = zero != NULL ? (size_t)(zero - string) : (size_t)precision;
            } else {
                string_length = strlen(string);
            }
            sink_put(&sink, string, string_length);
        } else if (*at == '%' && width == 0 && !precision_given) {
            sink_put(&sink, "%", 1);
        } else {
            return -1;
        }
    }
    if (size > 0)
        text[sink.length < size ? sink.length : size - 1] = '\0';
    return sink.length > (size_t)INT32_MAX ? -1 : (int)sink.length;
}

int text_vprint(FILE *stream, const char *format, va_list arguments)
{
    char text[512];
    va_list copy;
    va_copy(copy, arguments);
    int length = text_vformat(text, sizeof text, format, arguments);
    if (length < 0 || (size_t)length >= sizeof text)
        length = vfprintf(stream, format, copy);
    else if (fwrite(text, 1, (size_t)length, stream) != (size_t)length)
        length = -1;
    va_end(copy);
    return length;
}
