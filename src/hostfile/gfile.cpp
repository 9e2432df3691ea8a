/* The gFile exports: the rules that hold on every platform, the handle
   checks (handle_table.h), then the platform's own call (platform/platform.h).
   Each export prints nothing; a failure keeps its line as the calling
   thread's last failure, and a success forgets it (base/failure.h). */
#include "barsvm.h"

#include "hostfile/handle_table.h"

#include "base/failure.h"
#include "base/thread_block.h"

/* The text that gFileRead hands back: the bytes read and a terminating zero,
   so at most one byte less than the buffer. */
enum { READ_BUFFER_SIZE = 1024 };

namespace {

/* One buffer per calling thread, so that threads reading at the same time
   never see each other's text; it stays valid until the same thread reads
   again, and is freed when the thread exits. */
struct thread_value read_buffer = THREAD_VALUE_FREED_AT_EXIT_INIT;

/* Finds handle's file for one operation (handle_table_use); when it is not
   open, keeps the line that says so. */
int handle_use(int handle, platform_file *file)
{
    if (handle_table_use(handle, file))
        return 1;
    failure_keep_at(FAILURE_HANDLE_NOT_OPEN, handle);
    return 0;
}

/* Ends one operation on handle: forgets the thread's last failure when it
   succeeded, else keeps failure's line about the handle.  Returns
   succeeded. */
int handle_done(int handle, int succeeded, enum failure failure)
{
    handle_table_done(handle);
    if (succeeded)
        failure_forget();
    else
        failure_keep_at(failure, handle);
    return succeeded;
}

}  // namespace

extern "C" BARSVM_API int BARSVM_CALL gFileOpen(const char *path, int mode)
{
    /* Only modes 1, 2 and 3 have an access; nothing is opened or created
       for any other value. */
    if (mode < 1 || mode > 3) {
        failure_keep(FAILURE_MODE_NOT_AN_ACCESS);
        return -1;
    }
    /* The room first, so that an open that the table would refuse creates
       no file. */
    int reserved = handle_table_reserve();
    if (reserved == HANDLE_TABLE_FULL)
        failure_keep_at(FAILURE_HANDLES_ALL_OPEN, HANDLE_TABLE_OPEN_MAX);
    if (reserved == HANDLE_TABLE_SPENT)
        failure_keep(FAILURE_HANDLES_SPENT);
    if (reserved != 0)
        return -1;
    platform_file file = host_file_open(path, mode);
    if (file == PLATFORM_FILE_NONE) {
        handle_table_unreserve();
        failure_keep_about(FAILURE_CANNOT_OPEN, path != NULL ? path : "");
        return -1;
    }
    failure_forget();
    return handle_table_fill(file);
}

extern "C" BARSVM_API int BARSVM_CALL gFileClose(int handle)
{
    int closed = handle_table_close(handle);
    if (closed == 1)
        failure_forget();
    else
        failure_keep_at(closed == 0 ? FAILURE_HANDLE_NOT_OPEN : FAILURE_CANNOT_CLOSE, handle);
    return closed == 1;
}

extern "C" BARSVM_API int BARSVM_CALL gFileWrite(int handle, const char *text)
{
    platform_file file;
    if (!handle_use(handle, &file))
        return 0;
    return handle_done(handle, host_file_write(file, text) != 0, FAILURE_CANNOT_WRITE_HANDLE);
}

extern "C" BARSVM_API const char *BARSVM_CALL gFileRead(int handle, int count)
{
    char *text = static_cast<char *>(thread_block(&read_buffer, READ_BUFFER_SIZE, 1));
    /* Without a buffer nothing is read: the failure's empty text. */
    if (text == NULL) {
        failure_keep(FAILURE_NO_MEMORY);
        return "";
    }
    const unsigned longest = READ_BUFFER_SIZE - 1;
    /* A count that would not leave room for the zero, or a negative one,
       reads as much as fits. */
    unsigned wanted = count < 0 || (unsigned)count > longest ? longest : (unsigned)count;
    unsigned got = 0;
    platform_file file;
    if (handle_use(handle, &file))
        handle_done(handle, host_file_read(file, text, wanted, &got) == 0,
                    FAILURE_CANNOT_READ_HANDLE);
    text[got] = '\0';
    return text;
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSeek(int handle, int distance,
                                                         int origin)
{
    platform_file file;
    if (!handle_use(handle, &file))
        return HOST_FILE_BAD_POSITION;
    if (origin < 0 || origin > 2) {
        handle_table_done(handle);
        failure_keep(FAILURE_ORIGIN_NOT_VALID);
        return HOST_FILE_BAD_POSITION;
    }
    unsigned position = host_file_seek(file, distance, origin);
    handle_done(handle, position != HOST_FILE_BAD_POSITION, FAILURE_CANNOT_SEEK);
    return position;
}

extern "C" BARSVM_API int BARSVM_CALL gFileDelete(const char *path)
{
    if (!host_file_delete(path)) {
        failure_keep_about(FAILURE_CANNOT_DELETE, path != NULL ? path : "");
        return 0;
    }
    failure_forget();
    return 1;
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSize(int handle)
{
    platform_file file;
    if (!handle_use(handle, &file))
        return HOST_FILE_BAD_POSITION;
    unsigned size = host_file_size(file);
    handle_done(handle, size != HOST_FILE_BAD_POSITION, FAILURE_CANNOT_MEASURE);
    return size;
}
