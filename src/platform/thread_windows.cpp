/* Threads over the C runtime's _beginthreadex rather than CreateThread: the
   threads use the C runtime. */
#include "platform/platform.h"

#include <windows.h>
#include <process.h>

namespace {

unsigned __stdcall thread_main(void *argument)
{
    struct platform_thread *thread = (struct platform_thread *)argument;
    /* A new thread starts in the system's floating-point state, not in
       that of the call that started it. */
    fpu_state_set_default();
    thread->main(thread->argument);
    return 0;
}

}  // namespace

int platform_thread_start(struct platform_thread *thread, void (*main)(void *), void *argument)
{
    // Both fields are set first, because the thread may run before _beginthreadex returns.
    thread->main = main;
    thread->argument = argument;
    uintptr_t id = _beginthreadex(NULL, 0, thread_main, thread, 0, NULL);
    if (id == 0)
        return -1;
    // The handle stays open until platform_thread_join closes it, so each started thread needs
    // exactly one join.
    thread->id.pointer = (void *)id;
    return 0;
}

void platform_thread_join(struct platform_thread *thread)
{
    WaitForSingleObject((HANDLE)thread->id.pointer, INFINITE);
    CloseHandle((HANDLE)thread->id.pointer);
}

void platform_thread_identity_get(struct platform_thread_identity *identity)
{
    identity->id = GetCurrentThreadId();
    FILETIME creation, exit, kernel, user;
    /* The host's last error is kept, whatever the call does with it. */
    DWORD error = GetLastError();
    identity->instance = 0;
    if (GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user))
        identity->instance =
            (unsigned long long)creation.dwHighDateTime << 32 | creation.dwLowDateTime;
    SetLastError(error);
}

void platform_thread_yield(void)
{
    SwitchToThread();
}

void platform_sleep_microseconds(long long microseconds)
{
    long long milliseconds = (microseconds + 999) / 1000;
    Sleep(milliseconds < 1 ? 1 : milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)milliseconds);
}

void platform_thread_pause(void)
{
    YieldProcessor();
}

long long platform_clock_microseconds(void)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    /* Seconds and the rest apart, so that the product cannot overflow. */
    long long seconds = now.QuadPart / frequency.QuadPart;
    long long rest = now.QuadPart % frequency.QuadPart;
    // At 10000000 counts a second, 25000000 counts are 2 seconds and a rest of 5000000, which
    // gives 2000000 + 500000 = 2500000.
    return seconds * 1000000 + rest * 1000000 / frequency.QuadPart;
}

int processor_count(void)
{
    /* The processors of the process's affinity mask (start /affinity, a
       job object), as on Linux; all of them when the mask cannot be had. */
    DWORD_PTR process_mask, system_mask;
    int processors = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask))
        for (; process_mask != 0; process_mask &= process_mask - 1)
            processors++;
    if (processors < 1) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        processors = (int)info.dwNumberOfProcessors;
    }
    return processors < 1 ? 1 : processors;
}
