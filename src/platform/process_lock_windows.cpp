/* The lock between processes over LockFileEx on the first byte of the lock
   file.  The lock belongs to the handle, and the system releases it when
   the handle is closed or its process ends, killed or not.  The wait polls
   (LOCKFILE_FAIL_IMMEDIATELY), so that it can end. */
#include "platform/platform.h"
#include "platform/wide_name_windows.h"

#include <windows.h>

#include <string.h>

int process_lock_acquire(struct process_lock *lock, const char *lock_file, int exclusive)
{
    lock->file = PLATFORM_FILE_NONE;
    wchar_t wide[WIDE_NAME_SIZE];
    if (wide_name_make(wide, WIDE_NAME_SIZE, lock_file) < 0)
        return -1;
    /* Every sharing, so that the lock file never stands in anyone's way but
       through its lock. */
    HANDLE file = CreateFileW(wide, exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    long long deadline =
        platform_clock_microseconds() + 1000LL * PROCESS_LOCK_WAIT_MILLISECONDS;
    DWORD pause_milliseconds = 1;
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    for (;;) {
        OVERLAPPED range;
        memset(&range, 0, sizeof range);
        if (LockFileEx(file, flags, 0, 1, 0, &range))
            break;
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            CloseHandle(file);
            return -1;
        }
        if (platform_clock_microseconds() >= deadline) {
            CloseHandle(file);
            return PROCESS_LOCK_HELD;
        }
        Sleep(pause_milliseconds);
        if (pause_milliseconds < 10)
            pause_milliseconds *= 2;
    }
    lock->file = (platform_file)file;
    return 0;
}

void process_lock_release(struct process_lock *lock)
{
    if (lock->file == PLATFORM_FILE_NONE)
        return;
    HANDLE file = (HANDLE)lock->file;
    OVERLAPPED range;
    memset(&range, 0, sizeof range);
    UnlockFileEx(file, 0, 1, 0, &range);
    CloseHandle(file);
    lock->file = PLATFORM_FILE_NONE;
}
