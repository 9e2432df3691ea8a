/* The library's unload on POSIX: a destructor function, which dlclose runs
   before it unmaps the library, and the process's exit before it ends. */
#include "platform/platform.h"

__attribute__((destructor)) static void library_unloaded(void)
{
    library_unload();
}
