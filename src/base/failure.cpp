#include "base/failure.h"

#include <stdio.h>

namespace {

/* In the order of enum failure. */
const char *const failure_texts[FAILURE_COUNT] = {
    "Not enough memory",
    "no training rows",
    "no training columns",
    "no prediction columns",
    "svm_c must be a finite number",
    "svm_gamma must be a finite number",
    "point_size must be a positive finite number",
    "horizon must be 0 or more",
};

/* In the order of enum failure_about; each takes its subject once. */
const char *const failure_about_formats[FAILURE_ABOUT_COUNT] = {
    "can't open file %s\n",
    "can't write file %s\n",
    "%s is null\n",
    "%s\n",
    "the trained model would not load; %s left as it was\n",
};

/* In the order of enum failure_at; each takes its number once. */
const char *const failure_at_formats[FAILURE_AT_COUNT] = {
    "training row %d holds a value that is not finite\n",
    "training row %d is too large for the RBF kernel\n",
    "bar %d: the scaled features are too large for the RBF kernel\n",
};

}  // namespace

int failure_report(enum failure failure)
{
    fprintf(stderr, "%s\n", failure_texts[failure]);
    return -1;
}

int failure_report_about(enum failure_about failure, const char *subject)
{
    fprintf(stderr, failure_about_formats[failure], subject);
    return -1;
}

int failure_report_at(enum failure_at failure, int number)
{
    fprintf(stderr, failure_at_formats[failure], number);
    return -1;
}

int failure_report_series_not_finite(int bar, const char *series)
{
    fprintf(stderr, "bar %d: %s is not a finite number\n", bar, series);
    return -1;
}
