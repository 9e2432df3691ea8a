/* The guards of C++'s function-local statics in the DLL (the Itanium C++
   ABI's __cxa_guard_acquire, _release and _abort), in place of libsupc++'s.
   libsupc++'s make a recursive mutex on their first use, whose semaphore
   they never close, so each load of the DLL that ran a guarded
   initialisation would leave a handle in the host's process.  These wait
   on a slim reader/writer lock and a condition variable, which hold no
   kernel object.  The lock is held only while a guard's state changes,
   never during an initialisation, so an initialiser may initialise
   another static.  Linked into the DLL alone (src/platform/CMakeLists.txt):
   the test programs keep their own C++ runtime's. */
#include <windows.h>

#include <stdint.h>

namespace {

SRWLOCK guards_lock = SRWLOCK_INIT;
CONDITION_VARIABLE guard_done = CONDITION_VARIABLE_INIT;

/* The guard's first byte is the ABI's "initialised" flag, read without
   the lock by the code that the compiler emits; the second says that an
   initialisation is under way. */
enum { GUARD_DONE = 0, GUARD_BUSY = 1 };

unsigned char *guard_bytes(int64_t *guard)
{
    return reinterpret_cast<unsigned char *>(guard);
}

}  // namespace

/* 1 when the caller is to run the initialisation, 0 when it has run. */
extern "C" int __cxa_guard_acquire(int64_t *guard)
{
    unsigned char *bytes = guard_bytes(guard);
    if (__atomic_load_n(&bytes[GUARD_DONE], __ATOMIC_ACQUIRE))
        return 0;
    AcquireSRWLockExclusive(&guards_lock);
    while (bytes[GUARD_BUSY] && !bytes[GUARD_DONE])
        SleepConditionVariableSRW(&guard_done, &guards_lock, INFINITE, 0);
    int run = !bytes[GUARD_DONE];
    if (run)
        bytes[GUARD_BUSY] = 1;
    ReleaseSRWLockExclusive(&guards_lock);
    return run;
}

extern "C" void __cxa_guard_release(int64_t *guard)
{
    unsigned char *bytes = guard_bytes(guard);
    AcquireSRWLockExclusive(&guards_lock);
    bytes[GUARD_BUSY] = 0;
    __atomic_store_n(&bytes[GUARD_DONE], 1, __ATOMIC_RELEASE);
    ReleaseSRWLockExclusive(&guards_lock);
    WakeAllConditionVariable(&guard_done);
}

/* An initialisation that threw: the next caller runs it again. */
extern "C" void __cxa_guard_abort(int64_t *guard)
{
    unsigned char *bytes = guard_bytes(guard);
    AcquireSRWLockExclusive(&guards_lock);
    bytes[GUARD_BUSY] = 0;
    ReleaseSRWLockExclusive(&guards_lock);
    WakeAllConditionVariable(&guard_done);
}
