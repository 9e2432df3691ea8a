/*
 * The exact text of a double: a hexadecimal floating-point number in one
 * canonical form, written and read here without the C library's number
 * conversions, so that the text is the same under every locale and on
 * every platform and reads back as the very same double.
 *
 *     1.5      0x1.8000000000000p+0
 *     -0.0     -0x0p+0
 *     4.9e-324 0x0.0000000000001p-1022 (subnormal)
 */
#ifndef BARSVM_SCALING_HEX_DOUBLE_H
#define BARSVM_SCALING_HEX_DOUBLE_H

#include <stddef.h>

/* Room for the longest text, "-0x1.fffffffffffffp-1022", and its zero. */
enum { HEX_DOUBLE_SIZE = 32 };

/* Writes value to text, HEX_DOUBLE_SIZE characters: the canonical form of a
   finite value, or "inf", "-inf" or "nan", which hex_double_parse refuses. */
void hex_double_format(char *text, double value);

/* Reads the canonical form of a finite double at the start of text (no
   leading space, no other spelling) into *value and returns the number of
   characters it took, or 0 when text does not start with one. */
size_t hex_double_parse(const char *text, size_t length, double *value);

#endif
