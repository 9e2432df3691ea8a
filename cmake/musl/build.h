/* Forced (-include) into the musl sources that cmake/musl.cmake compiles as
   they stand: exp.c, exp_data.c and the overflow helpers.  The C headers
   that they include come first, so that the names below rename musl's
   definitions and not the C runtime's declarations.  Each build of exp.c
   defines musl's function under the name BARSVM_MUSL_EXP_BODY, and its
   entry BARSVM_MUSL_EXP (entry.h), the names that cmake/musl.cmake gives
   it; the table and the helpers take names of the library's own, so
   that none of them meets the C runtime's exp or its internals. */
#include <float.h>
#include <math.h>
#include <stdint.h>

/* musl marks its internal symbols hidden; the targets that compile these
   sources hide every symbol already. */
#define hidden

#ifdef BARSVM_MUSL_EXP
#define exp BARSVM_MUSL_EXP_BODY
#endif
#define __exp_data barsvm_musl_exp_data
#define __math_oflow barsvm_musl_math_oflow
#define __math_uflow barsvm_musl_math_uflow
#define __math_xflow barsvm_musl_math_xflow
/* libm.h declares the rest of musl's helpers too; those that glibc's
   <math.h> declares otherwise are renamed, declared only. */
#define __sin barsvm_musl_sin
#define __cos barsvm_musl_cos
#define __tan barsvm_musl_tan
#define __sinl barsvm_musl_sinl
#define __cosl barsvm_musl_cosl
#define __tanl barsvm_musl_tanl

/* On 32-bit x86 a uint64_t lives in two general registers, and musl's
   asdouble, a union, stores the two halves and loads them back as one
   double: the load cannot take the two stores' data from the store buffer
   and waits until they reach the cache, a stall of a dozen cycles in every
   exp.  These move the bits through an SSE register instead; they change
   no arithmetic, only how bits travel between registers. */
#if defined(__i386__) && defined(__SSE2__)
#include <emmintrin.h>

#include "libm.h"

static inline double barsvm_musl_asdouble(uint64_t bits)
{
    __m128i low = _mm_cvtsi32_si128((int)(uint32_t)bits);
    __m128i high = _mm_cvtsi32_si128((int)(uint32_t)(bits >> 32));
    return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_unpacklo_epi32(low, high)));
}

static inline uint64_t barsvm_musl_asuint64(double value)
{
    __m128i both = _mm_castpd_si128(_mm_set_sd(value));
    uint32_t low = (uint32_t)_mm_cvtsi128_si32(both);
    uint32_t high = (uint32_t)_mm_cvtsi128_si32(_mm_srli_epi64(both, 32));
    return (uint64_t)high << 32 | low;
}

#undef asdouble
#undef asuint64
#define asdouble(i) barsvm_musl_asdouble(i)
#define asuint64(f) barsvm_musl_asuint64(f)
#endif
