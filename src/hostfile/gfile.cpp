/* The gFile exports: the rules that hold on every platform, then the
   platform's own call (host_file.h). */
#include "barsvm.h"

#include "hostfile/host_file.h"

/* The text that gFileRead hands back: the bytes read and a terminating zero,
   so at most one byte less than the buffer. */
enum { READ_BUFFER_SIZE = 1024 };

extern "C" BARSVM_API int BARSVM_CALL gFileOpen(const char *path, int mode)
{
    /* Only modes 1, 2 and 3 have an access; nothing is opened or created
       for any other value. */
    if (mode < 1 || mode > 3)
        return -1;
    return host_file_open(path, mode);
}

extern "C" BARSVM_API int BARSVM_CALL gFileClose(int handle)
{
    /* -1 is what a failed open returned.  On Windows it is also the
       process's own pseudo-handle, which CloseHandle would accept, so the
       host is told here that nothing was open. */
    if (handle == -1)
        return 0;
    return host_file_close(handle);
}

extern "C" BARSVM_API int BARSVM_CALL gFileWrite(int handle, const char *text)
{
    return host_file_write(handle, text);
}

extern "C" BARSVM_API const char *BARSVM_CALL gFileRead(int handle, int count)
{
    /* One buffer per calling thread, so that threads reading at the same
       time never see each other's text; it stays valid until the same
       thread reads again. */
    static thread_local char text[READ_BUFFER_SIZE];
    const unsigned longest = READ_BUFFER_SIZE - 1;
    /* A count that would not leave room for the zero, or a negative one,
       reads as much as fits. */
    unsigned wanted = count < 0 || (unsigned)count > longest ? longest : (unsigned)count;
    unsigned got = host_file_read(handle, text, wanted);
    text[got] = '\0';
    return text;
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSeek(int handle, int distance,
                                                         int origin)
{
    return host_file_seek(handle, distance, origin);
}

extern "C" BARSVM_API int BARSVM_CALL gFileDelete(const char *path)
{
    return host_file_delete(path);
}

extern "C" BARSVM_API unsigned int BARSVM_CALL gFileSize(int handle)
{
    return host_file_size(handle);
}
