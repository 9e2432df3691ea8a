/* The DLL's load and unload entry.  The one state that the library sets up
   lazily and tears down here is the slots of its per-thread values
   (thread_value.cpp), deleted when the host unloads the DLL with
   FreeLibrary.  At the process's exit (reserved non-null) the other threads
   are gone already and nothing is deleted. */
#include "platform/platform.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    if (reason == DLL_PROCESS_DETACH && reserved == NULL)
        thread_values_delete();
    return TRUE;
}
