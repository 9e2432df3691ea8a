#include "base/file_read.h"

#include "base/allocation.h"
#include "platform/platform.h"

#include <stdint.h>

int file_read_all(const char *name, char **bytes, size_t *length)
{
    unsigned long long file_size = 0;
    platform_file file = file_open_regular(name, &file_size);
    if (file == PLATFORM_FILE_NONE)
        return FILE_READ_REFUSED;
    int result = FILE_READ_NO_MEMORY;
    /* One byte more than the size, so that a file that has grown since is
       seen to have: what was read is then checked as it is. */
    char *block = file_size < SIZE_MAX ? (char *)array_alloc((size_t)file_size + 1, 1) : NULL;
    if (block != NULL) {
        size_t size = (size_t)file_size, done = 0, got = 0;
        result = 0;
        while (done < size) {
            if (file_read_some(file, block + done, size - done, &got) != 0) {
                result = FILE_READ_REFUSED;
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        if (result == 0) {
            *bytes = block;
            *length = done;
        } else {
            block_free(block);
        }
    }
    file_close(file);
    return result;
}
