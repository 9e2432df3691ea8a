/*
 * Reads a whole disk file into one allocated block. file_read_all opens and closes the handle
 * around read_handle, which sizes the block from the file's information and fills it. The caller
 * frees the block; bytes and length are set on success alone.
 */
#include "model/file_read.h"

#include "base/allocation.h"

#include <stdint.h>
#include <stdlib.h>
#include <windows.h>

namespace {

int read_handle(HANDLE file, char **bytes, size_t *length)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FILE_READ_REFUSED;
    unsigned long long file_size =
        ((unsigned long long)information.nFileSizeHigh << 32) | information.nFileSizeLow;
    // Keeps size + 1 below from wrapping to 0 where size_t has 32 bits.
    if (file_size >= SIZE_MAX)
        return FILE_READ_NO_MEMORY;
    size_t size = (size_t)file_size;
    char *block = (char *)array_alloc(size + 1, 1);
    if (block == NULL)
        return FILE_READ_NO_MEMORY;
    size_t done = 0;
    while (done < size) {
        // ReadFile counts in a 32-bit DWORD, so each call asks for at most 1 GiB: 2.5 GiB takes at
        // least three calls.
        DWORD wanted = size - done > 0x40000000 ? 0x40000000 : (DWORD)(size - done);
        DWORD count = 0;
        if (!ReadFile(file, block + done, wanted, &count, NULL)) {
            free(block);
            return FILE_READ_REFUSED;
        }
        // The file ended before the size taken above; length then reports the bytes really read.
        if (count == 0)
            break;
        done += count;
    }
    *bytes = block;
    *length = done;
    return 0;
}

}  // namespace

int file_read_all(const char *name, char **bytes, size_t *length)
{
    /* Delete sharing lets another process rename a new file over this one
       while it is read; the bytes read are those of the file opened. */
    HANDLE file = CreateFileA(name, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FILE_READ_REFUSED;
    int result = read_handle(file, bytes, length);
    CloseHandle(file);
    return result;
}
