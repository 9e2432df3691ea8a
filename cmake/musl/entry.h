/* The entry of one build of musl's exp, included after musl's exp.c by the
   file that cmake/musl.cmake makes for the build: BARSVM_MUSL_EXP, with
   musl's function (renamed BARSVM_MUSL_EXP_BODY by build.h) inlined into
   it, taking and returning its double in an SSE register on 32-bit x86,
   the value as the first of a vector of two (src/libsvm/libsvm_exp.h
   declares it so). */
#if defined(__i386__)
typedef double barsvm_musl_exp_result __attribute__((vector_size(2 * sizeof(double))));

__attribute__((sseregparm, flatten)) barsvm_musl_exp_result BARSVM_MUSL_EXP(double x)
{
    return (barsvm_musl_exp_result){BARSVM_MUSL_EXP_BODY(x), 0.0};
}
#else
__attribute__((flatten)) double BARSVM_MUSL_EXP(double x)
{
    return BARSVM_MUSL_EXP_BODY(x);
}
#endif
