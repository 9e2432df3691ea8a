/* What the programs that run the library in several processes share: one
   random walk that every process makes alike, the two models that their
   trainings write (each with its own C and gamma, so that a prediction
   tells which one it came from), and a run of either through Example5. */
#ifndef BARSVM_TESTS_TWO_MODELS_H
#define BARSVM_TESTS_TWO_MODELS_H

enum { HISTORY_BARS = 300, PREDICT_BARS = 40, PREDICTIONS = PREDICT_BARS - 2 };
enum { NAME_SIZE = 600, MODELS = 2 };

/* The scaling method of every run, set once from the command line. */
extern int model_scaling_method;

/* Makes the walk; every process calls it once before its first run. */
void model_bars_make(void);

/* Example5 on the walk with model `which` (0 or 1): run_mode and
   predictions as Example5 takes them. */
int model_run(const char *base_name, int run_mode, int which, double *predictions);

/* name = folder + "/" + stem, in NAME_SIZE characters. */
void name_make(char *name, const char *folder, const char *stem);

#endif
