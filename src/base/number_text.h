/*
 * Numbers as text, written and read by the library's own functions: every
 * number of every file, the library's and libsvm's, goes through here.
 *
 * They give the very bytes that printf writes and read exactly what strtod
 * reads in the "C" locale, but take no lock and read no locale: the C
 * runtime's conversions take a lock of the whole process (mingw-w64's, on
 * every number), so calls on several threads would wait for each other,
 * and they read the decimal point of whatever locale the host has set.
 * The digits come from std::to_chars and std::from_chars (exact, with
 * integer arithmetic), so neither the x87 precision nor the locale of the
 * host changes them.
 *
 *     number_format(text, 0.037037037037037035, 'g', 17, 0)  "0.037037037037037035"
 *     number_format(text, 1.2911534, 'g', 6, 0)               "1.29115"
 *     number_format(text, 1e-05, 'g', 6, 0)                   "1e-05"
 *     number_format(text, 1199145600.0, 'f', 0, 10)           "1199145600"
 *     number_parse("  -1.5e3x", &end)                         -1500.0, end at "x"
 */
#ifndef BARSVM_BASE_NUMBER_TEXT_H
#define BARSVM_BASE_NUMBER_TEXT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

/* The largest precision and field width that number_format takes, and room
   for its longest text ("%.17f" of -1.8e308: 328 characters) and its
   terminating zero. */
enum { NUMBER_PRECISION_MAX = 17, NUMBER_WIDTH_MAX = 64, NUMBER_TEXT_SIZE = 336 };

/* Writes value to text, NUMBER_TEXT_SIZE characters, as printf's
   "%<width>.<precision><conversion>" writes it in the "C" locale, for the
   conversions 'g' and 'f', and returns its length.  Infinities and NaNs are
   "inf", "-inf", "nan" and "-nan", as glibc writes them.  A precision below
   0 is printf's default, 6; precision and width are taken as at most
   NUMBER_PRECISION_MAX and NUMBER_WIDTH_MAX. */
size_t number_format(char *text, double value, char conversion, int precision, int width);

/* strtod in the "C" locale: skips leading white space and reads the
   longest number that follows (decimal, hexadecimal after "0x", "inf",
   "infinity", "nan", "nan(...)", in any case, with an optional sign),
   correctly rounded; a magnitude too large is an infinity, and one too
   small 0 or a subnormal, as strtod gives them (without setting errno).
   *end (unless end is null) gets the first character after the number, or
   text itself when none starts there, and the result is then 0. */
double number_parse(const char *text, char **end);

/* vsnprintf for the formats that the library and libsvm write: text and
   the directives %%, %d, %s, %.*s and %g and %f with an optional width and
   precision.  Writes at most size - 1 characters and a zero and returns the
   length that the whole text has, or -1 for a format with any other
   directive, which the caller then hands to the C library. */
int text_vformat(char *text, size_t size, const char *format, va_list arguments);

/* vfprintf through text_vformat: the text goes to stream in one write.  A
   text of 512 characters or more (longer than any that the library or
   libsvm writes in one call) or a format with another directive goes to
   the C library's vfprintf.  Returns the length written, or a value below
   0 when the write failed. */
int text_vprint(FILE *stream, const char *format, va_list arguments);

#endif
