/* What belongs to barsvm.dll alone, not to the static library that the
   test programs and the tool link with their own C++ runtime: DllMain
   (dllmain_windows.cpp), the guards of function-local statics
   (static_guards_windows.cpp) and the runtime's per-thread variables
   (emutls_windows.cpp), which take the place of libgcc's and libsupc++'s
   so that an unload leaves no slot or handle of theirs behind. */
#ifndef BARSVM_PLATFORM_DLL_RUNTIME_WINDOWS_H
#define BARSVM_PLATFORM_DLL_RUNTIME_WINDOWS_H

/* Frees the FLS slot of the runtime's per-thread variables, and with it
   every thread's variables. */
void emutls_unload(void);

#endif
