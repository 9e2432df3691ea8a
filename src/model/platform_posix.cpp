#include "model/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

/* A stale file of a dead thread may hold a name; the next suffix is tried. */
enum { TEMP_FILE_ATTEMPTS = 16 };

static pthread_mutex_t model_lock = PTHREAD_MUTEX_INITIALIZER;

void model_lock_acquire(void)
{
    pthread_mutex_lock(&model_lock);
}

void model_lock_release(void)
{
    pthread_mutex_unlock(&model_lock);
}

int temp_file_create(char *name, size_t size, const char *target)
{
    /* A process id with a thread id names one live thread of the machine;
       O_EXCL settles any clash left, such as processes in other pid
       namespaces sharing the folder.  Mode 0666 lets the umask decide the
       permissions, as for any file the library writes. */
    for (int attempt = 0; attempt < TEMP_FILE_ATTEMPTS; attempt++) {
        if (temp_name_make(name, size, target, (unsigned long)getpid(),
                           (unsigned long)gettid(), attempt) != 0)
            return -1;
        int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return 0;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

int file_replace(const char *source, const char *target)
{
    return rename(source, target) == 0 ? 0 : -1;
}
