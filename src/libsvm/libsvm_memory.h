/* libsvm's allocation functions.  The header forced into libsvm's svm.cpp
   (libsvm_hooks.h) maps its malloc, calloc, realloc, free and strdup to
   these, and the patch series of cmake/libsvm-patches its new and delete
   expressions.  Each block is allocated through the library's allocator and
   put in the calling thread's record (libsvm_record.h); a block allocated
   while no record is current belongs to none.  A failed allocation throws
   std::bad_alloc, which a model function catches: libsvm never sees a null
   block. */
#ifndef BARSVM_LIBSVM_MEMORY_H
#define BARSVM_LIBSVM_MEMORY_H

#include <stddef.h>

#include <new>
#include <type_traits>
#include <utility>

void *libsvm_malloc(size_t size);
/* Zero-filled; throws when count * size does not fit in a size_t. */
void *libsvm_calloc(size_t count, size_t size);
/* A failure throws and leaves block as it was, still in its record. */
void *libsvm_realloc(void *block, size_t size);
void libsvm_free(void *block);
char *libsvm_strdup(const char *text);

/* new T[count] for the plain types that libsvm allocates arrays of. */
template <class T> T *libsvm_new_array(long long count)
{
    static_assert(std::is_trivially_default_constructible<T>::value &&
                      std::is_trivially_destructible<T>::value,
                  "libsvm's arrays are of plain types");
    if (count < 0 || (unsigned long long)count > (size_t)-1 / sizeof(T))
        throw std::bad_alloc();
    return static_cast<T *>(libsvm_malloc((size_t)count * sizeof(T)));
}

template <class T> void libsvm_delete_array(T *array)
{
    libsvm_free(array);
}

/* new T(arguments...), the block released again when the constructor
   throws. */
template <class T, class... Arguments> T *libsvm_new(Arguments &&...arguments)
{
    void *block = libsvm_malloc(sizeof(T));
    try {
        return new (block) T(std::forward<Arguments>(arguments)...);
    } catch (...) {
        libsvm_free(block);
        throw;
    }
}

template <class T> void libsvm_delete(T *object)
{
    if (object == nullptr)
        return;
    object->~T();
    libsvm_free(object);
}

#endif
