#include "libsvm/libsvm_exp.h"

/* glibc's rule for its own exp on x86: the fused build where the CPU has
   FMA and AVX2 and the system saves their registers (which
   __builtin_cpu_supports checks too), the plain build elsewhere. */
libsvm_exp_function *libsvm_exp_for_this_cpu(void)
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2"))
        return barsvm_musl_exp_fma;
    return barsvm_musl_exp_plain;
}
