#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Random suffixes hardly ever clash; a few stale files left by crashed
   runs cannot take all of them. */
enum { TEMP_FILE_ATTEMPTS = 16 };

/* As the system's own limit on a chain of symbolic links. */
enum { LINK_LIMIT = 40 };

namespace {

/* Replaces path, a symbolic link, by the name that it points at; a relative
   link is read from the link's own folder.  0, or -1 when the result does
   not fit in size characters. */
int link_follow(char *path, size_t size)
{
    char link[FILE_PATH_SIZE];
    ssize_t length = readlink(path, link, sizeof link - 1);
    if (length < 0)
        return -1;
    link[length] = '\0';
    size_t folder_length = 0;
    if (link[0] != '/') {
        const char *slash = strrchr(path, '/');
        folder_length = slash != NULL ? (size_t)(slash - path) + 1 : 0;
    }
    if (folder_length + (size_t)length >= size)
        return -1;
    memcpy(path + folder_length, link, (size_t)length + 1);
    return 0;
}

/* Whether the regular file with status may be replaced: write permission
   for this process, and at least one write bit, so that a file made
   read-only with chmod stays as it is for root too. */
int may_replace(const char *path, const struct stat *status)
{
    return (status->st_mode & 0222) != 0 && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

/* Writes the folder of target to folder, "." for a name without one; 0, or
   -1 when it does not fit. */
int folder_of(char *folder, size_t size, const char *target)
{
    size_t length = temp_name_folder_length(target);
    int written = length == 0 ? snprintf(folder, size, ".")
                              : snprintf(folder, size, "%.*s", (int)length, target);
    return written < 0 || (size_t)written >= size ? -1 : 0;
}

/* Removes the temporary files of target's tag in its folder that are older
   than TEMP_FILE_STALE_SECONDS.  A folder that cannot be read is left. */
void stale_temp_files_remove(const char *target)
{
    char folder[FILE_PATH_SIZE];
    if (folder_of(folder, sizeof folder, target) != 0)
        return;
    DIR *directory = opendir(folder);
    if (directory == NULL)
        return;
    unsigned tag = temp_name_tag(target);
    time_t now = time(NULL);
    for (struct dirent *entry; (entry = readdir(directory)) != NULL;) {
        if (!temp_name_has_tag(entry->d_name, tag))
            continue;
        char path[FILE_PATH_SIZE];
        int length = snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        struct stat status;
        if (length > 0 && (size_t)length < sizeof path && lstat(path, &status) == 0 &&
            S_ISREG(status.st_mode) && now - status.st_mtime > TEMP_FILE_STALE_SECONDS)
            unlink(path);
    }
    closedir(directory);
}

/* fsync of the file or folder at name, opened for reading, which Linux
   allows for both. */
int sync_by_name(const char *name)
{
    int descriptor = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    int synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced ? 0 : -1;
}

}  // namespace

int replace_target_find(char *path, size_t size, const char *name)
{
    size_t length = strlen(name);
    if (length >= size)
        return -1;
    memcpy(path, name, length + 1);
    /* lstat and readlink open nothing: a FIFO or a device is recognised
       without waiting on it. */
    for (int links = 0;; links++) {
        struct stat status;
        if (lstat(path, &status) != 0)
            return errno == ENOENT ? 0 : -1;
        if (S_ISREG(status.st_mode))
            return may_replace(path, &status) ? 0 : -1;
        if (!S_ISLNK(status.st_mode) || links == LINK_LIMIT || link_follow(path, size) != 0)
            return -1;
    }
}

int temp_file_create(char *name, size_t size, const char *target)
{
    stale_temp_files_remove(target);
    struct stat status;
    int target_exists = stat(target, &status) == 0;
    unsigned long long tag = (unsigned long long)temp_name_tag(target) << 32;
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        if (temp_name_make(name, size, target, tag | (temp_name_suffix() & 0xFFFFFFFFu)) != 0)
            return -1;
        /* Mode 0666 lets the umask decide the permissions of a new file. */
        int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        /* A replaced file keeps its permissions, as a file rewritten in
           place does. */
        int failed = target_exists && fchmod(descriptor, status.st_mode & 0777) != 0;
        failed |= close(descriptor) != 0;
        if (failed) {
            unlink(name);
            return -1;
        }
        return 0;
    }
    return -1;
}

int file_replace(const char *source, const char *target)
{
    if (sync_by_name(source) != 0 || rename(source, target) != 0)
        return -1;
    /* The rename is made; a folder that cannot be flushed (a file system
       without the call) leaves it to the system. */
    char folder[FILE_PATH_SIZE];
    if (folder_of(folder, sizeof folder, target) == 0)
        sync_by_name(folder);
    return 0;
}

platform_file file_open_regular(const char *name, unsigned long long *size)
{
    /* O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
       writer; it changes nothing for a regular file. */
    int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return PLATFORM_FILE_NONE;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return PLATFORM_FILE_NONE;
    }
    *size = (unsigned long long)status.st_size;
    return descriptor;
}

int file_read_some(platform_file file, char *buffer, size_t count, size_t *done)
{
    for (;;) {
        ssize_t got = read((int)file, buffer, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        *done = (size_t)got;
        return 0;
    }
}

int file_close(platform_file file)
{
    return close((int)file) == 0;
}

FILE *file_stream_open(const char *name, const char *mode)
{
    return fopen(name, mode);
}

int file_remove(const char *name)
{
    return remove(name);
}
