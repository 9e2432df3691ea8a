/*
 * Copies the bytes into a temporary file, rewinds it and wraps its handle in a descriptor, then in
 * a FILE. Each wrapper takes over the one below, so a failure closes only the outermost made so
 * far, which also deletes the file.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <windows.h>

namespace {

int write_all(HANDLE file, const char *bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        // WriteFile counts in a DWORD, so long input goes in pieces: 0x50000000 bytes take one
        // write of 0x40000000 and one of 0x10000000.
        DWORD wanted = length - done > 0x40000000 ? 0x40000000 : (DWORD)(length - done);
        DWORD count = 0;
        if (!WriteFile(file, bytes + done, wanted, &count, NULL) || count == 0)
            return -1;
        done += count;
    }
    // The stream inherits this handle's position; without the rewind its first read would find the
    // end of the file.
    return SetFilePointer(file, 0, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER ? -1 : 0;
}

/* The temporary file, open for reading and writing, shared with no one and
   deleted when its last handle closes. */
HANDLE private_file_create(void)
{
    char folder[MAX_PATH + 1];
    DWORD folder_length = GetTempPathA(sizeof folder, folder);
    if (folder_length == 0 || folder_length >= sizeof folder)
        return INVALID_HANDLE_VALUE;
    /* GetTempFileNameA makes the file under a name of its own choice. */
    char name[MAX_PATH];
    if (GetTempFileNameA(folder, "bsv", 0, name) == 0)
        return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    // No handle was opened, so delete-on-close never took hold and the name must be removed here.
    if (file == INVALID_HANDLE_VALUE)
        DeleteFileA(name);
    return file;
}

}  // namespace

FILE *memory_stream_open(const char *bytes, size_t length)
{
    if (length == 0)
        return NULL;
    HANDLE file = private_file_create();
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    if (write_all(file, bytes, length) != 0) {
        CloseHandle(file);
        return NULL;
    }
    int descriptor = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return NULL;
    }
    FILE *stream = _fdopen(descriptor, "rb");
    // Closing the descriptor also closes the HANDLE beneath it, so CloseHandle must not follow.
    if (stream == NULL)
        _close(descriptor);
    return stream;
}
