/* The DLL's load and unload entry: the library keeps no state to set up or
   tear down, so every reason succeeds. */
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
