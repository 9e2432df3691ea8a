/* The gFile calls over the Windows file API (ANSI functions); a platform_file
   is the HANDLE value.  Results are passed on as the API returns them and
   the thread's error code is left as the API set it, but for a file that is
   no disk file and a seek that the 32-bit result could not report, which
   are refused here. */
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
    /* A device (NUL, COM1) or a pipe is refused: its reads and writes
       could wait for ever. */
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        SetLastError(ERROR_ACCESS_DENIED);
        return PLATFORM_FILE_NONE;
    }
    return (platform_file)file; /* INVALID_HANDLE_VALUE is PLATFORM_FILE_NONE */
}

int host_file_write(platform_file file, const char *text)
{
    DWORD written;
    return WriteFile(to_handle(file), text, (DWORD)lstrlenA(text), &written, NULL);
}

int host_file_read(platform_file file, char *buffer, unsigned count, unsigned *done)
{
    DWORD got = 0;
    *done = 0;
    if (!ReadFile(to_handle(file), buffer, count, &got, NULL))
        return -1;
    *done = got;
    return 0;
}

unsigned host_file_seek(platform_file file, int distance, int origin)
{
    /* The new position is worked out before the position moves, so that a
       refused seek leaves it where it was.  0xFFFFFFFF, which SetFilePointer
       would return for a position there as for a failure, is refused too. */
    HANDLE handle = to_handle(file);
    LARGE_INTEGER base;
    base.QuadPart = 0;
    if (origin == 1) {
        LARGE_INTEGER none;
        none.QuadPart = 0;
        if (!SetFilePointerEx(handle, none, &base, FILE_CURRENT))
            return HOST_FILE_BAD_POSITION;
    } else if (origin == 2) {
        if (!GetFileSizeEx(handle, &base))
            return HOST_FILE_BAD_POSITION;
    } else if (origin != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HOST_FILE_BAD_POSITION;
    }
    LARGE_INTEGER target;
    target.QuadPart = base.QuadPart + distance;
    if (target.QuadPart < 0 || target.QuadPart >= (LONGLONG)HOST_FILE_BAD_POSITION) {
        SetLastError(target.QuadPart < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return HOST_FILE_BAD_POSITION;
    }
    if (!SetFilePointerEx(handle, target, NULL, FILE_BEGIN))
        return HOST_FILE_BAD_POSITION;
    return (unsigned)target.QuadPart;
}

unsigned host_file_size(platform_file file)
{
    return GetFileSize(to_handle(file), NULL);
}

int host_file_delete(const char *path)
{
    return DeleteFileA(path) ? 1 : 0;
}
