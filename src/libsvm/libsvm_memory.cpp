/* The records of libsvm_record.h and the allocation functions of
   libsvm_memory.h.  Each block starts with a header that links it into the
   list of its record, so that freeing a block and releasing a whole record
   take no search. */
#include "libsvm/libsvm_memory.h"
#include "libsvm/libsvm_record.h"

#include "base/allocation.h"
#include "platform/platform.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <atomic>
#include <new>

struct libsvm_block {
    struct libsvm_block *previous;
    struct libsvm_block *next;
    /* Changes when a worker's record ends into its parent, so it is read
       before the lock of the record that it names is taken and checked
       again under it. */
    std::atomic<struct libsvm_record *> record;
};

namespace {

/* The header keeps the caller's part of the block aligned as malloc's. */
union block_header {
    struct libsvm_block block;
    max_align_t alignment;
};

const size_t header_size = sizeof(union block_header);

struct thread_value current_record = THREAD_VALUE_INIT;

/* Held for a few pointer updates only. */
void record_lock(struct libsvm_record *record)
{
    platform_lock_acquire(&record->lock);
}

void record_unlock(struct libsvm_record *record)
{
    platform_lock_release(&record->lock);
}

struct libsvm_block *block_of(void *data)
{
    return reinterpret_cast<struct libsvm_block *>(static_cast<char *>(data) - header_size);
}

void *data_of(struct libsvm_block *block)
{
    return reinterpret_cast<char *>(block) + header_size;
}

/* Locks and returns the record that block belongs to, or null for none. */
struct libsvm_record *lock_owner(struct libsvm_block *block)
{
    for (;;) {
        struct libsvm_record *record = block->record.load(std::memory_order_acquire);
        if (record == nullptr)
            return nullptr;
        record_lock(record);
        if (block->record.load(std::memory_order_relaxed) == record)
            return record;
        record_unlock(record);
    }
}

/* Puts a new block at the head of the current record's list. */
void *block_adopt(void *raw)
{
    struct libsvm_block *block = new (raw) struct libsvm_block;
    struct libsvm_record *record = libsvm_record_current();
    block->previous = nullptr;
    block->next = nullptr;
    block->record.store(record, std::memory_order_relaxed);
    if (record != nullptr) {
        record_lock(record);
        block->next = record->blocks;
        if (block->next != nullptr)
            block->next->previous = block;
        record->blocks = block;
        record_unlock(record);
    }
    return data_of(block);
}

/* Takes block out of its record's list; the record is locked. */
void block_unlink(struct libsvm_record *record, struct libsvm_block *block)
{
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else
        record->blocks = block->next;
    if (block->next != nullptr)
        block->next->previous = block->previous;
}

void *raw_allocate(size_t size, int zeroed)
{
    if (size > SIZE_MAX - header_size || allocation_refused())
        throw std::bad_alloc();
    void *raw = zeroed ? platform_alloc_zeroed(header_size + size)
                       : platform_alloc(header_size + size);
    if (raw == nullptr)
        throw std::bad_alloc();
    return raw;
}

}  // namespace

void *libsvm_malloc(size_t size)
{
    return block_adopt(raw_allocate(size, 0));
}

void *libsvm_calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        throw std::bad_alloc();
    return block_adopt(raw_allocate(count * size, 1));
}

void *libsvm_realloc(void *data, size_t size)
{
    if (data == nullptr)
        return libsvm_malloc(size);
    if (size > SIZE_MAX - header_size || allocation_refused())
        throw std::bad_alloc();
    /* The block may move, so its neighbours are mended under the lock. */
    struct libsvm_block *block = block_of(data);
    struct libsvm_record *record = lock_owner(block);
    void *raw = platform_realloc(block, header_size + (size != 0 ? size : 1));
    if (raw == nullptr) {
        if (record != nullptr)
            record_unlock(record);
        throw std::bad_alloc();
    }
    struct libsvm_block *moved = static_cast<struct libsvm_block *>(raw);
    if (record != nullptr) {
        if (moved->previous != nullptr)
            moved->previous->next = moved;
        else
            record->blocks = moved;
        if (moved->next != nullptr)
            moved->next->previous = moved;
        record_unlock(record);
    }
    return data_of(moved);
}

void libsvm_free(void *data)
{
    if (data == nullptr)
        return;
    struct libsvm_block *block = block_of(data);
    struct libsvm_record *record = lock_owner(block);
    if (record != nullptr) {
        block_unlink(record, block);
        record_unlock(record);
    }
    block->~libsvm_block();
    platform_free(block);
}

char *libsvm_strdup(const char *text)
{
    size_t length = strlen(text);
    char *copy = static_cast<char *>(libsvm_malloc(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

int libsvm_record_begin(struct libsvm_record *record, struct libsvm_record *parent)
{
    record->lock = PLATFORM_LOCK_INIT;
    record->blocks = nullptr;
    record->parent = parent;
    record->enclosing = libsvm_record_current();
    record->failed = 0;
    return thread_value_set(&current_record, record);
}

struct libsvm_record *libsvm_record_current(void)
{
    return static_cast<struct libsvm_record *>(thread_value_get(&current_record));
}

void libsvm_record_keep(struct libsvm_record *record)
{
    record_lock(record);
    for (struct libsvm_block *block = record->blocks; block != nullptr; block = block->next)
        block->record.store(nullptr, std::memory_order_release);
    record->blocks = nullptr;
    record_unlock(record);
}

void libsvm_record_fail(struct libsvm_record *record)
{
    record_lock(record);
    record->failed = 1;
    record_unlock(record);
}

int libsvm_record_failed(struct libsvm_record *record)
{
    record_lock(record);
    int failed = record->failed;
    record_unlock(record);
    return failed;
}

void libsvm_record_throw_if_failed(struct libsvm_record *record)
{
    if (libsvm_record_failed(record))
        throw std::bad_alloc();
}

void libsvm_record_end(struct libsvm_record *record)
{
    /* Gives back the value held before, which never fails. */
    (void)thread_value_set(&current_record, record->enclosing);
    record_lock(record);
    struct libsvm_block *first = record->blocks;
    record->blocks = nullptr;
    struct libsvm_record *parent = record->parent;
    if (parent == nullptr) {
        /* What libsvm did not free itself: the leftovers of a failed call. */
        while (first != nullptr) {
            struct libsvm_block *next = first->next;
            first->~libsvm_block();
            platform_free(first);
            first = next;
        }
        record_unlock(record);
        return;
    }
    /* The blocks join the parent's list at its head; the child's lock is
       held throughout, so a free on another thread waits and then finds
       the block's new record. */
    struct libsvm_block *last = nullptr;
    for (struct libsvm_block *block = first; block != nullptr; block = block->next) {
        block->record.store(parent, std::memory_order_release);
        last = block;
    }
    record_lock(parent);
    if (last != nullptr) {
        last->next = parent->blocks;
        if (parent->blocks != nullptr)
            parent->blocks->previous = last;
        parent->blocks = first;
    }
    parent->failed |= record->failed;
    record_unlock(parent);
    record_unlock(record);
}
