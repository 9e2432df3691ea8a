/* The entry of one build of musl's exp, included after musl's exp.c by the
   file that cmake/musl.cmake makes for the build: BARSVM_MUSL_EXP, with
   musl's function (renamed BARSVM_MUSL_EXP_BODY by build.h) inlined into
   it, taking and returning its double in an SSE register on 32-bit x86,
   the value in the low half of a vector (src/libsvm/libsvm_exp.h declares
   it so). */
#if defined(__i386__)
#include <emmintrin.h>

__attribute__((sseregparm, flatten)) __m128d BARSVM_MUSL_EXP(double x)
{
    return _mm_set_sd(BARSVM_MUSL_EXP_BODY(x));
}
#else
__attribute__((flatten)) double BARSVM_MUSL_EXP(double x)
{
    return BARSVM_MUSL_EXP_BODY(x);
}
#endif
