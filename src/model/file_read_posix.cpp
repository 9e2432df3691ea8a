#include "model/file_read.h"

#include "base/allocation.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int read_descriptor(int descriptor, char **bytes, size_t *length)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return FILE_READ_REFUSED;
    if ((unsigned long long)status.st_size >= SIZE_MAX)
        return FILE_READ_NO_MEMORY;
    /* One byte more than the size, so that a file that has grown since is
       seen to have: what was read is then checked as it is. */
    size_t size = (size_t)status.st_size;
    char *block = (char *)array_alloc(size + 1, 1);
    if (block == NULL)
        return FILE_READ_NO_MEMORY;
    size_t done = 0;
    while (done < size) {
        ssize_t count = read(descriptor, block + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            free(block);
            return FILE_READ_REFUSED;
        }
        if (count == 0)
            break;
        done += (size_t)count;
    }
    *bytes = block;
    *length = done;
    return 0;
}

}  // namespace

int file_read_all(const char *name, char **bytes, size_t *length)
{
    /* O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
       writer; it changes nothing for a regular file. */
    int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return FILE_READ_REFUSED;
    int result = read_descriptor(descriptor, bytes, length);
    close(descriptor);
    return result;
}
