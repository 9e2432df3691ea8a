/* The clocks of the programs that scripts/benchmark-platforms.sh runs on
   both platforms. */
#ifndef BARSVM_BENCHMARKS_PROCESS_TIMES_H
#define BARSVM_BENCHMARKS_PROCESS_TIMES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Seconds of a clock that only moves forward. */
double wall_seconds(void);

/* The CPU seconds of the process so far, all its threads together. */
double cpu_seconds(void);

#ifdef __cplusplus
}
#endif

#endif
