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

/* e to the power x, from the build for this CPU.  The build is chosen at
   the first call of the process and kept: the one state that this adds
   to the library, a pointer set once and then only read. */
double libsvm_exp(double x);

/* The two builds: contracted into fused multiply-adds, for CPUs with FMA
   and AVX2 (glibc's choice there); and every operation rounded on its own,
   for the others. */
extern "C" double barsvm_musl_exp_fma(double x);
extern "C" double barsvm_musl_exp_plain(double x);

#endif
