/* The gFile calls over the Windows file API (ANSI functions); a platform_file
   is the HANDLE value.  Results are passed on as the API returns them and
   the thread's error code is left as the API set it. */
#include "platform/platform.h"

#include <windows.h>

#include <stdint.h>

void host_file_not_open(void)
{
    SetLastError(ERROR_INVALID_HANDLE);
}

static HANDLE to_handle(platform_file file)
{
    return (HANDLE)file;
}

platform_file host_file_open(const char *path, int mode)
{
    const DWORD access = mode == 1 ? GENERIC_READ : mode == 2 ? GENERIC_WRITE : GENERIC_ALL;
    /* Sharing for reading only gives the rule that platform.h states:
       readers together, a writer alone, no deletion while open. */
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    return (platform_file)file; /* INVALID_HANDLE_VALUE is PLATFORM_FILE_NONE */
}

int host_file_write(platform_file file, const char *text)
{
    DWORD written;
    return WriteFile(to_handle(file), text, (DWORD)lstrlenA(text), &written, NULL);
}

unsigned host_file_read(platform_file file, char *buffer, unsigned count)
{
    DWORD got = 0;
    if (!ReadFile(to_handle(file), buffer, count, &got, NULL))
        return 0;
    return got;
}

unsigned host_file_seek(platform_file file, int distance, int origin)
{
    return SetFilePointer(to_handle(file), distance, NULL, (DWORD)origin);
}

unsigned host_file_size(platform_file file)
{
    return GetFileSize(to_handle(file), NULL);
}

int host_file_delete(const char *path)
{
    return DeleteFileA(path) ? 1 : 0;
}
