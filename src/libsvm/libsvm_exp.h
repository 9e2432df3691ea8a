/* libsvm's exp in the DLL, which its RBF kernel calls for every kernel
   value.  On Linux libsvm calls glibc's exp, as Debian's svm-train does.
   On Windows the header forced into svm.cpp (libsvm_hooks.h) maps its exp
   to libsvm_exp, which runs one of two builds of musl's exp (compiled from
   Debian's musl source by cmake/musl.cmake): musl's and glibc's exp are
   one algorithm, and glibc picks its build for the CPU by the same rule,
   so the DLL's kernel values, models and predictions are those of Linux
   to the last bit on the same CPU. */
#ifndef BARSVM_LIBSVM_LIBSVM_EXP_H
#define BARSVM_LIBSVM_LIBSVM_EXP_H

/* The builds take their argument and return their value in an SSE
   register on 32-bit x86 too, where the C convention passes a double on
   the stack and returns it on the x87 stack: two trips through memory in
   each of the millions of calls of a training or prediction.  sseregparm
   moves the argument only; the value comes back as the first of a vector
   of two doubles, which the convention returns in an SSE register. */
#if defined(__i386__)
#define LIBSVM_EXP_CALL __attribute__((sseregparm))
typedef double libsvm_exp_result __attribute__((vector_size(2 * sizeof(double))));
#else
#define LIBSVM_EXP_CALL
typedef double libsvm_exp_result;
#endif

typedef libsvm_exp_result libsvm_exp_function(double x) LIBSVM_EXP_CALL;

/* The two builds: contracted into fused multiply-adds, for CPUs with FMA
   and AVX2 (glibc's choice there); and every operation rounded on its own,
   for the others. */
extern "C" libsvm_exp_result barsvm_musl_exp_fma(double x) LIBSVM_EXP_CALL;
extern "C" libsvm_exp_result barsvm_musl_exp_plain(double x) LIBSVM_EXP_CALL;

/* e to the power x, from build. */
inline double libsvm_exp_of(libsvm_exp_function *build, double x)
{
#if defined(__i386__)
    return build(x)[0];
#else
    return build(x);
#endif
}

/* The build for this CPU, by glibc's rule. */
libsvm_exp_function *libsvm_exp_for_this_cpu(void);

/* e to the power x, from the build for this CPU, inline at each call of
   libsvm's.  The build is chosen at the first call of the process and
   kept: the one state that this adds to the library, a pointer set once
   and then only read.  C++ runs a function's static initialiser once, and
   a thread that calls meanwhile waits until it is done, so no thread ever
   reads the pointer unset or half set. */
inline double libsvm_exp(double x)
{
    static libsvm_exp_function *const chosen = libsvm_exp_for_this_cpu();
    return libsvm_exp_of(chosen, x);
}

#endif
