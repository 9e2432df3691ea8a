#include "model/model_name_locks.h"

#include "platform/platform.h"

#include <stddef.h>
#include <stdint.h>

struct model_name_lock {
    uint64_t name_hash;
    int users; /* calls that hold or wait for lock; 0 for a free slot */
    struct platform_lock lock;
};

namespace {

/* Guards the slots' names and users; never held while a slot's lock is
   awaited. */
struct platform_lock table_lock = PLATFORM_LOCK_INIT;
struct platform_condition slot_freed = PLATFORM_CONDITION_INIT;
struct model_name_lock slots[MODEL_NAME_LOCKS];

/* FNV-1a. */
uint64_t name_hash(const char *name)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char *c = (const unsigned char *)name; *c != '\0'; c++)
        hash = (hash ^ *c) * 1099511628211ull;
    return hash;
}

/* The slot of hash, else a free slot given to it, else null; the table
   lock held. */
struct model_name_lock *slot_find(uint64_t hash)
{
    struct model_name_lock *free_slot = NULL;
    for (int k = 0; k < MODEL_NAME_LOCKS; k++) {
        if (slots[k].users > 0 && slots[k].name_hash == hash)
            return &slots[k];
        if (slots[k].users == 0 && free_slot == NULL)
            free_slot = &slots[k];
    }
    if (free_slot != NULL)
        free_slot->name_hash = hash;
    return free_slot;
}

}  // namespace

struct model_name_lock *model_name_lock_acquire(const char *model_file)
{
    uint64_t hash = name_hash(model_file);
    platform_lock_acquire(&table_lock);
    struct model_name_lock *slot;
    while ((slot = slot_find(hash)) == NULL)
        platform_condition_wait(&slot_freed, &table_lock);
    slot->users++;
    platform_lock_release(&table_lock);
    platform_lock_acquire(&slot->lock);
    return slot;
}

void model_name_lock_release(struct model_name_lock *slot)
{
    platform_lock_release(&slot->lock);
    platform_lock_acquire(&table_lock);
    if (--slot->users == 0)
        platform_condition_wake_all(&slot_freed);
    platform_lock_release(&table_lock);
}
