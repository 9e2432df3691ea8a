/*
 * Runs Example5 with one of two parameter pairs on a single static walk, which has to be filled
 * before the first run.
 */
#include "two_models.h"

#include "barsvm.h"
#include "walk_bars.h"

#include <stdio.h>

/* Paired by index with model_gamma: model 1 is C 1.0 with gamma 2.0. */
static const double model_c[MODELS] = {100.0, 1.0};
static const double model_gamma[MODELS] = {0.0, 2.0};

static struct walk_bars bars;
int model_scaling_method = BARSVM_SCALE_STANDARD;

void model_bars_make(void)
{
    /* The seed is fixed so that predictions from different processes can be compared byte for
       byte. */
    walk_bars_make(&bars, HISTORY_BARS, 7);
}

int model_run(const char *base_name, int run_mode, int which, double *predictions)
{
    return Example5(bars.stamp, bars.entry, bars.low, bars.high, bars.series[0],
                    bars.series[1], bars.series[2], bars.series[3], bars.series[4],
                    bars.series[5], bars.series[6], bars.series[7], bars.series[8],
                    HISTORY_BARS, PREDICT_BARS, 10, 8, 8, 0.0001, 2, base_name,
                    model_c[which], model_gamma[which], predictions, 0, model_scaling_method,
                    run_mode, 0);
}

void name_make(char *name, const char *folder, const char *stem)
{
    /* A longer path is silently cut to 599 characters. */
    snprintf(name, NAME_SIZE, "%s/%s", folder, stem);
}
