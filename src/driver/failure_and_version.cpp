/* Example5Failure and Example5Version: what a host asks of the library
   beside its runs, the calling thread's last failure line (base/failure.h)
   and the release it has loaded.  Neither changes a thread's last
   failure. */
#include "barsvm.h"

#include "base/failure.h"

extern "C" BARSVM_API int BARSVM_CALL Example5Failure(char *text, int size)
{
    return failure_last(text, size);
}

extern "C" BARSVM_API int BARSVM_CALL Example5Version(void)
{
    return BARSVM_VERSION_MAJOR * 10000 + BARSVM_VERSION_MINOR * 100 + BARSVM_VERSION_PATCH;
}
