/* The lock between processes over Linux's open-file-description locks
   (F_OFD_SETLK) on the first byte of the lock file.  They belong to the
   descriptor, not the process, so that two threads of one process with
   descriptors of their own exclude each other as two processes do, and the
   system releases them when the descriptor is closed or its process ends,
   killed or not.  The wait polls, so that it can end: F_OFD_SETLKW has no
   time limit, and a signal to cut it short is not the library's to send. */
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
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
    long long deadline =
        platform_clock_microseconds() + 1000LL * PROCESS_LOCK_WAIT_MILLISECONDS;
    long pause_microseconds = 100;
    while (fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
        int held = errno == EAGAIN || errno == EACCES;
        if (!held && errno != EINTR) {
            close(descriptor);
            return -1;
        }
        if (held && platform_clock_microseconds() >= deadline) {
            close(descriptor);
            return PROCESS_LOCK_HELD;
        }
        struct timespec pause = {0, pause_microseconds * 1000L};
        nanosleep(&pause, NULL);
        if (pause_microseconds < 10000)
            pause_microseconds *= 2;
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
