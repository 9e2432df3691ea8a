#include "platform/platform.h"
#include "platform/wide_name_windows.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* Random suffixes hardly ever clash; a few stale files left by crashed
   runs cannot take all of them. */
enum { TEMP_FILE_ATTEMPTS = 16 };

/* A file's attributes and size come from GetFileInformationByHandleEx, which
   asks for them alone: GetFileInformationByHandle also fetches the volume's
   serial number, which under Wine is a request to its mount manager in
   another process, six of them in every training, one in every
   prediction. */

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
    wchar_t wide[WIDE_NAME_SIZE];
    if (wide_name_make(wide, WIDE_NAME_SIZE, path) < 0)
        return -1;
    /* No access asked for: nothing is read or written, no sharing rule
       applies, and a pipe or device is recognised by its type. */
    HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    FILE_BASIC_INFO information;
    int regular = GetFileType(file) == FILE_TYPE_DISK &&
                  GetFileInformationByHandleEx(file, FileBasicInfo, &information,
                                               sizeof information) &&
                  (information.FileAttributes &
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
    wchar_t wide[WIDE_NAME_SIZE];
    if (wide_name_make(wide, WIDE_NAME_SIZE, pattern) < 0)
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        /* The names that temporary files have are ASCII. */
        char found_name[MAX_PATH];
        if (WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, found_name, sizeof found_name,
                                NULL, NULL) <= 0)
            continue;
        char path[FILE_PATH_SIZE];
        int path_length = snprintf(path, sizeof path, "%.*s%s", (int)folder_length, target,
                                   found_name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            temp_name_has_tag(found_name, tag) && now.QuadPart > written.QuadPart &&
            now.QuadPart - written.QuadPart > stale && path_length > 0 &&
            (size_t)path_length < sizeof path && wide_name_make(wide, WIDE_NAME_SIZE, path) >= 0)
            DeleteFileW(wide);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int temp_file_create(char *name, size_t size, const char *target)
{
    stale_temp_files_remove(target);
    unsigned long long tag = (unsigned long long)temp_name_tag(target) << 32;
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        wchar_t wide[WIDE_NAME_SIZE];
        if (temp_name_make(name, size, target, tag | (temp_name_suffix() & 0xFFFFFFFFu)) != 0 ||
            wide_name_make(wide, WIDE_NAME_SIZE, name) < 0)
            return -1;
        HANDLE file = CreateFileW(wide, GENERIC_WRITE, 0, NULL, CREATE_NEW,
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
    wchar_t wide_source[WIDE_NAME_SIZE], wide_target[WIDE_NAME_SIZE];
    if (wide_name_make(wide_source, WIDE_NAME_SIZE, source) < 0 ||
        wide_name_make(wide_target, WIDE_NAME_SIZE, target) < 0)
        return -1;
    HANDLE file = CreateFileW(wide_source, GENERIC_WRITE,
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
        if (MoveFileExW(wide_source, wide_target,
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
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
    wchar_t wide[WIDE_NAME_SIZE];
    if (wide_name_make(wide, WIDE_NAME_SIZE, name) < 0)
        return PLATFORM_FILE_NONE;
    HANDLE file = CreateFileW(wide, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return PLATFORM_FILE_NONE;
    FILE_STANDARD_INFO information;
    if (GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &information, sizeof information) ||
        information.Directory || information.EndOfFile.QuadPart < 0) {
        CloseHandle(file);
        return PLATFORM_FILE_NONE;
    }
    *size = (unsigned long long)information.EndOfFile.QuadPart;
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

/* A name that the C runtime's narrow calls take goes to them, as before;
   a longer one to their wide twins in the "\\?\" form. */
FILE *file_stream_open(const char *name, const char *mode)
{
    wchar_t wide[WIDE_NAME_SIZE], wide_mode[8];
    int form = wide_name_make(wide, WIDE_NAME_SIZE, name);
    if (form == WIDE_NAME_AS_GIVEN)
        return fopen(name, mode);
    size_t mode_length = strlen(mode);
    if (form < 0 || mode_length >= sizeof wide_mode / sizeof *wide_mode)
        return NULL;
    for (size_t i = 0; i <= mode_length; i++)
        wide_mode[i] = (wchar_t)(unsigned char)mode[i];
    return _wfopen(wide, wide_mode);
}

int file_remove(const char *name)
{
    wchar_t wide[WIDE_NAME_SIZE];
    int form = wide_name_make(wide, WIDE_NAME_SIZE, name);
    if (form == WIDE_NAME_AS_GIVEN)
        return remove(name);
    return form == WIDE_NAME_LONG && DeleteFileW(wide) ? 0 : -1;
}
