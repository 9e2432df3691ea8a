/* The gFile calls over POSIX descriptors; a platform_file is the descriptor
   number.  The sharing rule is kept with Linux's open-file-description
   locks (F_OFD_SETLK) over the whole file: each handle holds a read lock,
   or a write lock when it can write.  These locks belong to the handle
   alone (POSIX's plain fcntl locks belong to the process), so they rule
   between handles of one process as between processes, and they go away
   with the handle.  They are advisory: they bind every opener that goes
   through these functions, not other programs. */
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

void host_file_not_open(void)
{
    errno = EBADF;
}

static struct flock whole_file(short type)
{
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; /* to the end, however far the file grows */
    return lock;
}

/* Takes a lock of type over the whole file without waiting; 0 when another
   handle's lock is in the way. */
static int lock_whole_file(int fd, short type)
{
    struct flock lock = whole_file(type);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

platform_file host_file_open(const char *path, int mode)
{
    if (path == NULL)
        return PLATFORM_FILE_NONE;
    const int access = mode == 1 ? O_RDONLY : mode == 2 ? O_WRONLY : O_RDWR;
    /* Not inherited by programs the host starts, like a Windows handle
       opened without inheritance; a lock left behind in a child would keep
       the file shut after the host closed it. */
    /* O_NONBLOCK, so that a FIFO at the name is refused rather than waited
       on (an open for writing without a reader then fails at once); only a
       regular file is kept, and its reads and writes block as usual. */
    int fd = open(path, access | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return PLATFORM_FILE_NONE;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !lock_whole_file(fd, mode == 1 ? F_RDLCK : F_WRLCK)) {
        close(fd);
        return PLATFORM_FILE_NONE;
    }
    return fd;
}

int host_file_write(platform_file file, const char *text)
{
    const char *next = text != NULL ? text : "";
    size_t left = strlen(next);
    /* An empty text still makes one call, so that it fails on a handle that
       cannot write. */
    for (;;) {
        ssize_t written = write((int)file, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 || (written == 0 && left > 0))
            return 0;
        next += written;
        left -= (size_t)written;
        if (left == 0)
            return 1;
    }
}

int host_file_read(platform_file file, char *buffer, unsigned count, unsigned *done)
{
    /* Like a read of a Windows file: as much as asked for, unless the end
       of the file or an error comes first. */
    *done = 0;
    while (*done < count) {
        ssize_t got = read((int)file, buffer + *done, count - *done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && *done == 0)
            return -1;
        if (got <= 0)
            break;
        *done += (unsigned)got;
    }
    return 0;
}

unsigned host_file_seek(platform_file file, int distance, int origin)
{
    int fd = (int)file;
    off_t base;
    if (origin == 0) {
        base = 0;
    } else if (origin == 1) {
        base = lseek(fd, 0, SEEK_CUR);
    } else if (origin == 2) {
        struct stat status;
        base = fstat(fd, &status) == 0 ? status.st_size : -1;
    } else {
        return HOST_FILE_BAD_POSITION;
    }
    if (base < 0)
        return HOST_FILE_BAD_POSITION;
    /* The target is checked before the position moves, so a refused seek
       leaves it where it was; one that the 32-bit result cannot report is
       refused as well. */
    long long target = (long long)base + distance;
    if (target < 0 || target >= (long long)HOST_FILE_BAD_POSITION)
        return HOST_FILE_BAD_POSITION;
    if (lseek(fd, (off_t)target, SEEK_SET) < 0)
        return HOST_FILE_BAD_POSITION;
    return (unsigned)target;
}

unsigned host_file_size(platform_file file)
{
    struct stat status;
    if (fstat((int)file, &status) != 0)
        return HOST_FILE_BAD_POSITION;
    return (unsigned)((unsigned long long)status.st_size & 0xFFFFFFFFu);
}

/* Whether path still names the file of fd, so that the name is not removed
   from a file that replaced it after it was opened here. */
static int still_named(int fd, const char *path)
{
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path, &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int host_file_delete(const char *path)
{
    if (path == NULL)
        return 0;
    /* The file is opened for writing to take a write lock on it, which
       fails while any handle is open on it.  A file that this user may not
       write is not removed, as Windows keeps a read-only file.  The open
       neither follows a final symbolic link nor waits on a FIFO. */
    int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        /* A symbolic link is removed itself; handles open on its target do
           not hold the link's name. */
        if (errno == ELOOP)
            return unlink(path) == 0;
        return 0;
    }
    /* While the lock is held no handle can be opened on the file and no
       other delete can lock it, so among these functions nothing comes
       between the check and the unlink.  The identity check catches a file
       that was removed and created anew under the same name after the open
       above.  One gap remains: a program that renames another file onto the
       path between the identity check and the unlink has that file's name
       removed instead. */
    int removed = lock_whole_file(fd, F_WRLCK) && still_named(fd, path) && unlink(path) == 0;
    close(fd);
    return removed;
}
