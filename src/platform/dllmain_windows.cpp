/* The DLL's load and unload entry.  When the host frees the DLL
   (FreeLibrary, reserved null) the library's unload runs (platform.h) and
   its heaps are destroyed, then what the DLL's static C++ runtime took is
   given back, which it would otherwise leave behind at every unload: the
   per-thread variables of its exception handling (dll_runtime_windows.h)
   and the emergency buffer for exceptions that libstdc++ allocates when
   the DLL loads (some 19 KB).  At the process's exit (reserved non-null)
   the other threads are gone already, and nothing is run. */
#include "platform/dll_runtime_windows.h"
#include "platform/platform.h"

#include <windows.h>

/* libstdc++'s own, made for memory checkers: frees that buffer. */
namespace __gnu_cxx {
void __freeres();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    if (reason == DLL_PROCESS_DETACH && reserved == NULL) {
        library_unload();
        platform_heaps_release();
        emutls_unload();
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
