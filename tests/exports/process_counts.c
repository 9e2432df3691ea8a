/*
 * Counts what a process holds open and which temporary files lie in a folder, with one branch for
 * Windows and one for POSIX. The functions keep no state between calls, so a caller finds a leak
 * by calling before and after the work and comparing the results.
 */
#include "process_counts.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#endif

/* The names that the library's temporary files start with. */
static const char temp_prefix[] = ".barsvm-";

enum { NAME_SIZE = 600 };

int descriptors_open(void)
{
#ifdef _WIN32
    /* Wine's GetProcessHandleCount answers 0: every handle value that a
       process of this size may hold is asked about instead. */
    int count = 0;
    DWORD flags;
    /* Handle values are multiples of 4, so the step of 4 tries 16383 values, the last being
       0xFFFC. */
    for (uintptr_t value = 4; value < 0x10000; value += 4)
        count += GetHandleInformation((HANDLE)value, &flags) != 0;
    return count;
#else
    DIR *folder = opendir("/proc/self/fd");
    if (folder == NULL)
        return -1;
    int count = 0;
    /* The entries "." and ".." and the descriptor of folder itself count too: three descriptors
       open before the call give 6. */
    while (readdir(folder) != NULL)
        count++;
    closedir(folder);
    return count;
#endif
}

int temp_files(const char *folder, void (*visit)(const char *))
{
    int count = 0;
    char name[NAME_SIZE];
#ifdef _WIN32
    char pattern[NAME_SIZE];
    snprintf(pattern, sizeof pattern, "%s/%s*", folder, temp_prefix);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        count++;
        snprintf(name, sizeof name, "%s/%s", folder, found.cFileName);
        /* The buffer is overwritten at the next match, so visit must copy a name that it wants to
           keep. */
        if (visit != NULL)
            visit(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
#else
    DIR *directory = opendir(folder);
    if (directory == NULL)
        return -1;
    for (struct dirent *entry; (entry = readdir(directory)) != NULL;)
        if (strncmp(entry->d_name, temp_prefix, sizeof temp_prefix - 1) == 0) {
            count++;
            snprintf(name, sizeof name, "%s/%s", folder, entry->d_name);
            if (visit != NULL)
                visit(name);
        }
    closedir(directory);
#endif
    return count;
}
