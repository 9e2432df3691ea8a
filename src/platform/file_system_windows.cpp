#include "platform/platform.h"

#include <windows.h>

#include <stdio.h>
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

namespace {

/* Removes the temporary files of target's tag in its folder that are older
   than TEMP_FILE_STALE_SECONDS; one that a live writer holds open cannot be
   removed anyway. */
void stale_temp_files_remove(const char *target)
{
    unsigned tag = temp_name_tag(target);
    char pattern[FILE_PATH_SIZE];
    size_t folder_length = temp_name_folder_length(target);
    int length = snprintf(pattern, sizeof pattern, "%.*s.barsvm-%08x*.tmp", (int)folder_length,
                          target, tag);
    if (length < 0 || (size_t)length >= sizeof pattern)
        return;
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    ULARGE_INTEGER now;
    now.LowPart = now_time.dwLowDateTime;
    now.HighPart = now_time.dwHighDateTime;
    const unsigned long long stale = (unsigned long long)TEMP_FILE_STALE_SECONDS * 10000000ull;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        char path[FILE_PATH_SIZE];
        int path_length = snprintf(path, sizeof path, "%.*s%s", (int)folder_length, target,
                                   found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            temp_name_has_tag(found.cFileName, tag) && now.QuadPart > written.QuadPart &&
            now.QuadPart - written.QuadPart > stale && path_length > 0 &&
            (size_t)path_length < sizeof path)
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

int temp_file_create(char *name, size_t size, const char *target)
{
    stale_temp_files_remove(target);
    unsigned long long tag = (unsigned long long)temp_name_tag(target) << 32;
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        if (temp_name_make(name, size, target, tag | (temp_name_suffix() & 0xFFFFFFFFu)) != 0)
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
    HANDLE file = CreateFileA(source, GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    int flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    if (!flushed)
        return -1;
    DWORD waited = 0, pause = 1;
    for (;;) {
        if (MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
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
