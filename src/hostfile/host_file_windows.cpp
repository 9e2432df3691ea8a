/* The gFile calls over the Windows file API (ANSI functions).  A handle is
   the HANDLE value itself, carried in 32 bits; results are passed on as the
   API returns them and the thread's error code is left as the API set it. */
#include "hostfile/host_file.h"

#include <windows.h>

#include <stdint.h>

static HANDLE to_handle(int handle)
{
    return (HANDLE)(intptr_t)handle;
}

int host_file_open(const char *path, int mode)
{
    const DWORD access = mode == 1 ? GENERIC_READ : mode == 2 ? GENERIC_WRITE : GENERIC_ALL;
    /* Sharing for reading only gives the rule that host_file.h states:
       readers together, a writer alone, no deletion while open. */
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    return (int)(intptr_t)file; /* INVALID_HANDLE_VALUE is -1 */
}

int host_file_close(int handle)
{
    return CloseHandle(to_handle(handle));
}

int host_file_write(int handle, const char *text)
{
    DWORD written;
    return WriteFile(to_handle(handle), text, (DWORD)lstrlenA(text), &written, NULL);
}

unsigned host_file_read(int handle, char *buffer, unsigned count)
{
    DWORD got = 0;
    if (!ReadFile(to_handle(handle), buffer, count, &got, NULL))
        return 0;
    return got;
}

unsigned host_file_seek(int handle, int distance, int origin)
{
    return SetFilePointer(to_handle(handle), distance, NULL, (DWORD)origin);
}

unsigned host_file_size(int handle)
{
    return GetFileSize(to_handle(handle), NULL);
}

int host_file_delete(const char *path)
{
    return DeleteFileA(path) ? 1 : 0;
}
