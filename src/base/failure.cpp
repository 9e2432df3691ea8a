/*
 * Writes a failure's line to stderr, using the enum value as index into a table built from the
 * same list, so both keep one order.
 */
#include "base/failure.h"

#include <stdio.h>

namespace {

/* Each with its "\n", so that one call writes the whole line. */
const char *const failure_lines[FAILURE_COUNT] = {
#define FAILURE_LINE(identifier, text) text "\n",
    FAILURE_LINES(FAILURE_LINE)
#undef FAILURE_LINE
};

}  // namespace

int failure_report(enum failure failure)
{
    // Written without formatting, so a %s or %d would appear literally.
    fputs(failure_lines[failure], stderr);
    return -1;
}

int failure_report_about(enum failure failure, const char *subject)
{
    fprintf(stderr, failure_lines[failure], subject);
    return -1;
}

int failure_report_at(enum failure failure, int number)
{
    fprintf(stderr, failure_lines[failure], number);
    return -1;
}

int failure_report_at_about(enum failure failure, int number, const char *subject)
{
    // SERIES_NOT_FINITE with 3 and "close" gives "bar 3: close is not a finite number".
    fprintf(stderr, failure_lines[failure], number, subject);
    return -1;
}
