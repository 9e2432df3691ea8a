/* The gFile exports: the rules that hold on every platform, the handle
   checks (handle_table.h), then the platform's own call (platform/platform.h). */
#include "barsvm.h"

#include "hostfile/handle_table.h"

#include "base/allocation.h"

#include <stdlib.h>

/* The text that gFileRead hands back: the bytes read and a terminating zero,
   so at most one byte less than the buffer. */
enum { READ_BUFFER_SIZE = 1024 };

namespace {

/* One buffer per calling thread, so that threads reading at the same time
   never see each other's text; it stays valid until the same thread reads
   again, and is freed when the thread exits. */
struct thread_value read_buffer = THREAD_VALUE_FREED_AT_EXIT_INIT;

/* The calling thread's buffer, allocated by its first read; null when it
   cannot be allocated or held. */
char *thread_read_buffer(void)
{
    char *block = static_cast<char *>(thread_value_get(&read_buffer));
    if (block == NULL) {
        block = static_cast<char *>(array_alloc(THREAD_VALUE_LINK_BYTES + READ_BUFFER_SIZE, 1));
        if (block != NULL && thread_value_set(&read_buffer, block) != 0) {
            free(block);
            block = NULL;
        }
    }
    return block != NULL ? block + THREAD_VALUE_LINK_BYTES : NULL;
}

}  // namespace

extern "C" BARSVM_API int BARSVM_CALL gFileOpen(const char *path, int mode)
{
    /* Only modes 1, 2 and 3 have an access; nothing is opened or created
       for any other value. */
    if (mode < 1 || mode > 3)
        return -1;
    /* The room first, so that an open that the table would refuse creates
       no file. */
    if (handle_table_reserve() != 0)
        return -1;
    platform_file file = host_file_open(path, mode);
    if (file == PLATFORM_FILE_NONE) {
        handle_table_unreserve();
        return -1;
    }
    return handle_table_fill(file);
}

extern "C" BARSVM_API int BARSVM_CALL gFileClose(int handle)
{
    return handle_table_close(handle);
}

extern "C" BARSVM_API int BARSVM_CALL gFileWrite(int handle, const char *text)
{
    platform_file file;
    if (!handle_table_use(handle, &file))
        return 0;
    int result = host_file_write(file, text);
    handle_table_done(handle);
    return result;
}

extern "C" BARSVM_API const char *BARSVM_CALL gFileRead(int handle, int count)
{
    char *text = thread_read_buffer();
    /* Without a buffer nothing is read: the failure's empty text. */
    if (text == NULL)
        return "";
    const unsigned longest = READ_BUFFER_SIZE - 1;
    /* A count that would not leave room for the zero, or a negative one,
       reads as much as fits. */
    unsigned wanted = count < 0 || (unsigned)count > longest ? longest : (unsigned)count;
    unsigned got = 0;
    platform_file file;
    if (handle_table_use(handle, &file)) {
        got = host_file_read(file, text, wanted);
        handle_table_done(handle);
    }
    text[got] = '\0';
    return text;
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSeek(int handle, int distance,
                                                         int origin)
{
    platform_file file;
    if (!handle_table_use(handle, &file))
        return HOST_FILE_BAD_POSITION;
    unsigned position = host_file_seek(file, distance, origin);
    handle_table_done(handle);
    return position;
}

extern "C" BARSVM_API int BARSVM_CALL gFileDelete(const char *path)
{
    return host_file_delete(path);
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSize(int handle)
{
    platform_file file;
    if (!handle_table_use(handle, &file))
        return HOST_FILE_BAD_POSITION;
    unsigned size = host_file_size(file);
    handle_table_done(handle);
    return size;
}
