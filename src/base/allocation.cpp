#include "base/allocation.h"

/* Kept out of line, in a file of its own, so that a test link can wrap the
   call. */
extern "C" int allocation_refused(void)
{
    return 0;
}
