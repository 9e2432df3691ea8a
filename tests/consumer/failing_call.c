/* The process's malloc, calloc, realloc and aligned allocations replaced by
   glibc's own with one of them refused, which glibc then uses for its own
   fopen, stdio buffers, locale objects, folder reads and a dlopened
   library's per-thread data as the library uses them. */
#define _GNU_SOURCE
#include "failing_call.h"

#include <errno.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);

static atomic_int counting;      /* allocations are counted during a call */
static atomic_long allocations;  /* counted since the call began */
static atomic_long failing;      /* the allocation that fails; 0 none */

static int refused(void)
{
    if (!atomic_load(&counting))
        return 0;
    if (atomic_fetch_add(&allocations, 1) + 1 != atomic_load(&failing))
        return 0;
    errno = ENOMEM;
    return 1;
}

void *malloc(size_t size)
{
    return refused() ? NULL : __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    return refused() ? NULL : __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    return refused() ? NULL : __libc_realloc(block, size);
}

void free(void *block)
{
    __libc_free(block);
}

void *memalign(size_t alignment, size_t size)
{
    return refused() ? NULL : __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **block, size_t alignment, size_t size)
{
    void *got = memalign(alignment, size);
    if (got == NULL)
        return ENOMEM;
    *block = got;
    return 0;
}

char failing_call_stderr_file[1024];

char *file_read(const char *path, long *length)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    fseek(file, 0, SEEK_END);
    *length = ftell(file);
    rewind(file);
    char *bytes = malloc((size_t)*length + 1);
    if (bytes == NULL || fread(bytes, 1, (size_t)*length, file) != (size_t)*length) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(1);
    }
    bytes[*length] = 0;
    fclose(file);
    return bytes;
}

int call_failing(int (*call)(void *), void *argument, long fail, char *line, size_t size,
                 int *reached)
{
    fflush(stderr);
    int saved = dup(2);
    int capture = open(failing_call_stderr_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || capture < 0 || dup2(capture, 2) < 0) {
        perror("stderr");
        exit(1);
    }
    close(capture);
    atomic_store(&allocations, 0);
    atomic_store(&failing, fail);
    atomic_store(&counting, 1);
    int result = call(argument);
    atomic_store(&counting, 0);
    *reached = fail != 0 && atomic_load(&allocations) >= fail;
    dup2(saved, 2);
    close(saved);
    long length = 0;
    char *text = file_read(failing_call_stderr_file, &length);
    snprintf(line, size, "%s", text == NULL ? "" : text);
    free(text);
    return result;
}
