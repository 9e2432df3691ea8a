#include "platform/platform.h"

#include <windows.h>

#include <string.h>

/* Random suffixes hardly ever clash; a few stale files left by crashed
   runs cannot take all of them. */
enum { TEMP_FILE_ATTEMPTS = 16 };

/* How long a replace waits for readers that hold the old file open without
   delete sharing, in milliseconds; the library's own reads of a model take
   far less. */
static const DWORD REPLACE_WAIT_LIMIT = 2000, REPLACE_PAUSE_LIMIT = 50;

int replace_target_find(char *path, size_t size, const char *name)
{
    size_t length = strlen(name);
    if (length >= size)
        return -1;
    memcpy(path, name, length + 1);
    /* No access asked for: nothing is read or written, no sharing rule
       applies, and a pipe or device is recognised by its type. */
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    BY_HANDLE_FILE_INFORMATION information;
    int regular = GetFileType(file) == FILE_TYPE_DISK &&
                  GetFileInformationByHandle(file, &information) &&
                  (information.dwFileAttributes &
                   (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
    CloseHandle(file);
    return regular ? 0 : -1;
}

int temp_file_create(char *name, size_t size, const char *target)
{
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        if (temp_name_make(name, size, target, temp_name_suffix()) != 0)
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
    /* rename() refuses an existing target on Windows.  A reader that opened
       target without delete sharing makes the replace fail with a sharing
       violation (or access denied) while it holds it: the replace is tried
       again with growing pauses until REPLACE_WAIT_LIMIT has passed. */
    DWORD waited = 0, pause = 1;
    for (;;) {
        if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING))
            return 0;
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            waited >= REPLACE_WAIT_LIMIT)
            return -1;
        Sleep(pause);
        waited += pause;
        pause = pause * 2 < REPLACE_PAUSE_LIMIT ? pause * 2 : REPLACE_PAUSE_LIMIT;
    }
}

platform_file file_open_regular(const char *name, unsigned long long *size)
{
    /* Delete sharing lets another process rename a new file over this one
       while it is read; the bytes read are those of the file opened. */
    HANDLE file = CreateFileA(name, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return PLATFORM_FILE_NONE;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return PLATFORM_FILE_NONE;
    }
    *size = ((unsigned long long)information.nFileSizeHigh << 32) | information.nFileSizeLow;
    return (platform_file)file;
}

int file_read_some(platform_file file, char *buffer, size_t count, size_t *done)
{
    DWORD wanted = count > 0x40000000 ? 0x40000000 : (DWORD)count;
    DWORD got = 0;
    if (!ReadFile((HANDLE)file, buffer, wanted, &got, NULL))
        return -1;
    *done = got;
    return 0;
}

int file_close(platform_file file)
{
    return CloseHandle((HANDLE)file) ? 1 : 0;
}
