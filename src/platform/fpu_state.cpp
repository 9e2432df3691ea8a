/* The floating-point state of a call (platform.h): on x86 the x87 control
   and status words and the MXCSR, by the instructions themselves, since
   <fenv.h> reaches neither the x87 precision nor flush to zero; elsewhere
   <fenv.h>. */
#include "platform/platform.h"

#if defined(__i386__) || defined(__x86_64__)

#ifdef _WIN32
/* Windows' own: 53-bit precision, rounding to nearest, all masked. */
static const unsigned short DEFAULT_X87_CONTROL = 0x027F;
#else
/* Linux's: 64-bit precision, rounding to nearest, all masked. */
static const unsigned short DEFAULT_X87_CONTROL = 0x037F;
#endif
/* All exceptions masked, rounding to nearest, no flush to zero, no
   denormals as zero, no flag raised. */
static const unsigned int DEFAULT_MXCSR = 0x1F80;

static_assert(sizeof(((struct fpu_state *)0)->x87_environment) == 28,
              "fnstenv stores 28 bytes in 32-bit protected mode");

void fpu_state_set_default(void)
{
    unsigned short control = DEFAULT_X87_CONTROL;
    unsigned int mxcsr = DEFAULT_MXCSR;
    /* The flags are cleared before the masks change, so that a flag that
       the host had raised with its exception unmasked cannot trap. */
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(control));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

void fpu_state_enter(struct fpu_state *saved)
{
    /* fnstenv masks every x87 exception as it stores; the default set
       next replaces the control word anyway. */
    __asm__ __volatile__("fnstenv %0" : "=m"(saved->x87_environment));
    __asm__ __volatile__("stmxcsr %0" : "=m"(saved->mxcsr));
    fpu_state_set_default();
}

void fpu_state_leave(const struct fpu_state *saved)
{
    __asm__ __volatile__("ldmxcsr %0" : : "m"(saved->mxcsr));
    __asm__ __volatile__("fldenv %0" : : "m"(saved->x87_environment));
}

#else

#include <fenv.h>
#include <string.h>

static_assert(sizeof(fenv_t) <= sizeof(((struct fpu_state *)0)->x87_environment),
              "a fenv_t fits in an fpu_state");

void fpu_state_set_default(void)
{
    fesetenv(FE_DFL_ENV);
}

void fpu_state_enter(struct fpu_state *saved)
{
    fenv_t environment;
    fegetenv(&environment);
    memcpy(saved->x87_environment, &environment, sizeof environment);
    fpu_state_set_default();
}

void fpu_state_leave(const struct fpu_state *saved)
{
    fenv_t environment;
    memcpy(&environment, saved->x87_environment, sizeof environment);
    fesetenv(&environment);
}

#endif
