/* Forced (-include) into the musl sources that cmake/musl.cmake compiles as
   they stand: exp.c, exp_data.c and the overflow helpers.  The C headers
   that they include come first, so that the names below rename musl's
   definitions and not the C runtime's declarations.  Each build of exp.c
   defines its function under the name BARSVM_MUSL_EXP that cmake/musl.cmake
   gives it; the table and the helpers take names of the library's own, so
   that none of them meets the C runtime's exp or its internals. */
#include <float.h>
#include <math.h>
#include <stdint.h>

/* musl marks its internal symbols hidden; the targets that compile these
   sources hide every symbol already. */
#define hidden

#ifdef BARSVM_MUSL_EXP
#define exp BARSVM_MUSL_EXP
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
