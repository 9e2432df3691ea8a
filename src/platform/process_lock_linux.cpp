/* The lock between processes over Linux's open-file-description locks
   (F_OFD_SETLKW) on the first byte of the lock file.  They belong to the
   descriptor, not the process, so that two threads of one process with
   descriptors of their own exclude each other as two processes do, and the
   system releases them when the descriptor is closed or its process ends,
   killed or not. */
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int process_lock_acquire(struct process_lock *lock, const char *lock_file, int exclusive)
{
    lock->file = PLATFORM_FILE_NONE;
    /* A shared lock needs read access only, so that a reader may take it on
       a lock file that it may not write. */
    int descriptor = open(lock_file, (exclusive ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC |
                                         O_NOCTTY | O_NONBLOCK, 0666);
    if (descriptor < 0)
        return -1;
    struct flock range;
    memset(&range, 0, sizeof range);
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    int locked;
    while ((locked = fcntl(descriptor, F_OFD_SETLKW, &range)) != 0 && errno == EINTR)
        ;
    if (locked != 0) {
        close(descriptor);
        return -1;
    }
    lock->file = descriptor;
    return 0;
}

void process_lock_release(struct process_lock *lock)
{
    /* Closing the descriptor releases its lock. */
    if (lock->file != PLATFORM_FILE_NONE)
        close((int)lock->file);
    lock->file = PLATFORM_FILE_NONE;
}
