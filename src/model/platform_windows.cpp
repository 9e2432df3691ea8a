#include "model/platform.h"

#include <windows.h>

/* A stale file of a dead thread may hold a name; the next suffix is tried. */
enum { TEMP_FILE_ATTEMPTS = 16 };

static SRWLOCK model_lock = SRWLOCK_INIT;

void model_lock_acquire(void)
{
    AcquireSRWLockExclusive(&model_lock);
}

void model_lock_release(void)
{
    ReleaseSRWLockExclusive(&model_lock);
}

int temp_file_create(char *name, size_t size, const char *target)
{
    /* A process id with a thread id names one live thread of the machine;
       CREATE_NEW settles any clash with a file left behind. */
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        if (temp_name_make(name, size, target, (unsigned long)GetCurrentProcessId(),
                           (unsigned long)GetCurrentThreadId(), attempt) != 0)
            return -1;
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return 0;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return -1;
    }
    return -1;
}

int file_replace(const char *source, const char *target)
{
    /* rename() refuses an existing target on Windows. */
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}
