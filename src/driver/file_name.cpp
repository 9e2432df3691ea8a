/*
 * Joins a base name and an extension in a fixed buffer, measuring both before a byte is copied.
 */
#include "driver/file_name.h"

#include <string.h>

int file_name_fits(const char *base_name)
{
    if (base_name == NULL)
        return 0;
    // 256 - 1 - 4 leaves 251 characters; looking at one more is enough to tell that a name is too
    // long.
    size_t limit = FILE_NAME_SIZE - 1 - FILE_EXTENSION_LENGTH;
    /* strnlen, not strlen: a long name is not read further than needed. */
    return strnlen(base_name, limit + 1) <= limit;
}

int file_name_make(char *file_name, const char *base_name, const char *extension)
{
    if (base_name == NULL)
        return -1;
    size_t base_length = strnlen(base_name, FILE_NAME_SIZE);
    size_t extension_length = strlen(extension);
    if (base_length + extension_length >= FILE_NAME_SIZE)
        return -1;
    memcpy(file_name, base_name, base_length);
    // The extra byte is the extension's terminating zero.
    memcpy(file_name + base_length, extension, extension_length + 1);
    return 0;
}
