#include "platform/platform.h"

#include <stdio.h>
#include <string.h>

static const char temp_prefix[] = ".barsvm-";
static const char temp_extension[] = ".tmp";

size_t temp_name_folder_length(const char *target)
{
    size_t folder_length = 0;
    for (size_t i = 0; target[i] != '\0'; i++) {
#ifdef _WIN32
        if (target[i] == '\\' || target[i] == ':')
            folder_length = i + 1;
#endif
        if (target[i] == '/')
            folder_length = i + 1;
    }
    return folder_length;
}

/* The name is short and independent of the length of the target's own
   name, so that a target near the platform's path limit (260 characters
   for Windows' ANSI calls) still leaves room for its temporary file. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long long suffix)
{
    int length = snprintf(name, size, "%.*s%s%016llx%s", (int)temp_name_folder_length(target),
                          target, temp_prefix, suffix, temp_extension);
    return length < 0 || (size_t)length >= size ? -1 : 0;
}

unsigned temp_name_tag(const char *target)
{
    /* 32-bit FNV-1a. */
    unsigned hash = 2166136261u;
    for (const char *c = target + temp_name_folder_length(target); *c != '\0'; c++)
        hash = (hash ^ (unsigned char)*c) * 16777619u;
    return hash;
}

int temp_name_has_tag(const char *file_name, unsigned tag)
{
    char expected[sizeof temp_prefix + 8];
    snprintf(expected, sizeof expected, "%s%08x", temp_prefix, tag);
    size_t prefix_length = strlen(expected);
    size_t length = strlen(file_name);
    if (length != prefix_length + 8 + strlen(temp_extension) ||
        strncmp(file_name, expected, prefix_length) != 0 ||
        strcmp(file_name + prefix_length + 8, temp_extension) != 0)
        return 0;
    for (size_t i = prefix_length; i < prefix_length + 8; i++) {
        char c = file_name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return 0;
    }
    return 1;
}

unsigned long long temp_name_mix(unsigned long long value)
{
    /* The finaliser of splitmix64: every input bit reaches every output bit. */
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}
