#include "libsvm/libsvm_exp.h"

namespace {

typedef double exp_function(double x);

/* glibc's rule for its own exp on x86: the fused build where the CPU has
   FMA and AVX2 and the system saves their registers (which
   __builtin_cpu_supports checks too), the plain build elsewhere. */
exp_function *exp_for_this_cpu(void)
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2"))
        return barsvm_musl_exp_fma;
    return barsvm_musl_exp_plain;
}

}  // namespace

double libsvm_exp(double x)
{
    /* Initialised by the first call alone: C++ runs a function's static
       initialiser once, and a thread that calls meanwhile waits until it
       is done, so no thread ever reads the pointer unset or half set. */
    static exp_function *const chosen = exp_for_this_cpu();
    return chosen(x);
}
