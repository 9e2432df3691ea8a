// A DLL linked with barsvm.dll's entry point and C++ runtime
// (barsvm_windows_runtime), whose one export throws and catches C++
// exceptions, as barsvm.dll does when an allocation inside libsvm fails:
// library_reload.c loads and unloads it to count what exceptions leave.
#include <new>

extern "C" __declspec(dllexport) int __stdcall probe_throw(int count)
{
    int caught = 0;
    for (int i = 0; i < count; i++) {
        try {
            throw std::bad_alloc();
        } catch (const std::bad_alloc &) {
            caught++;
        }
    }
    return caught;
}
