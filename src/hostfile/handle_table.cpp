#include "hostfile/handle_table.h"

#include <stddef.h>

/* A handle is generation << SLOT_BITS | slot, with a generation from 1 to
   GENERATION_MASK: never negative, never below 4096.  A slot comes back to
   the same generation only after 2^19 - 1 reuses, and slots are taken in
   turn, so a stale handle could meet a new file only after some two
   thousand million opens. */
enum { SLOT_BITS = 12, SLOT_COUNT = 1 << SLOT_BITS, GENERATION_MASK = (1 << 19) - 1 };

enum slot_state { SLOT_FREE, SLOT_OPEN, SLOT_CLOSING };

struct slot {
    platform_file file;
    unsigned generation;
    int users;     /* operations between handle_table_use and _done */
    int state;
};

static struct {
    struct slot slots[SLOT_COUNT];
    unsigned next; /* where the search for a free slot starts */
} table;

/* Held for a few instructions at a time, never across a system call. */
static struct platform_lock table_lock = PLATFORM_LOCK_INIT;

static struct slot *open_slot(int handle)
{
    if (handle < SLOT_COUNT)
        return NULL;
    struct slot *slot = &table.slots[handle & (SLOT_COUNT - 1)];
    unsigned generation = (unsigned)handle >> SLOT_BITS;
    return slot->state == SLOT_OPEN && slot->generation == generation ? slot : NULL;
}

/* Frees a slot whose file has been closed. */
static void slot_release(struct slot *slot)
{
    platform_lock_acquire(&table_lock);
    slot->state = SLOT_FREE;
    platform_lock_release(&table_lock);
}

int handle_table_add(platform_file file)
{
    platform_lock_acquire(&table_lock);
    for (unsigned tried = 0; tried < SLOT_COUNT; tried++) {
        unsigned index = (table.next + tried) % SLOT_COUNT;
        struct slot *slot = &table.slots[index];
        if (slot->state != SLOT_FREE)
            continue;
        slot->generation = slot->generation % GENERATION_MASK + 1;
        slot->file = file;
        slot->users = 0;
        slot->state = SLOT_OPEN;
        table.next = index + 1;
        int handle = (int)(slot->generation << SLOT_BITS | index);
        platform_lock_release(&table_lock);
        return handle;
    }
    platform_lock_release(&table_lock);
    file_close(file);
    return -1;
}

int handle_table_use(int handle, platform_file *file)
{
    platform_lock_acquire(&table_lock);
    struct slot *slot = open_slot(handle);
    if (slot != NULL) {
        slot->users++;
        *file = slot->file;
    }
    platform_lock_release(&table_lock);
    if (slot == NULL)
        host_file_not_open();
    return slot != NULL;
}

void handle_table_done(int handle)
{
    struct slot *slot = &table.slots[handle & (SLOT_COUNT - 1)];
    platform_lock_acquire(&table_lock);
    int last = --slot->users == 0 && slot->state == SLOT_CLOSING;
    platform_lock_release(&table_lock);
    if (last) {
        file_close(slot->file);
        slot_release(slot);
    }
}

int handle_table_close(int handle)
{
    platform_lock_acquire(&table_lock);
    struct slot *slot = open_slot(handle);
    int now = 0;
    if (slot != NULL) {
        /* From here on the handle is not found; the slot stays taken until
           its file is closed. */
        slot->state = SLOT_CLOSING;
        now = slot->users == 0;
    }
    platform_lock_release(&table_lock);
    if (slot == NULL) {
        host_file_not_open();
        return 0;
    }
    if (!now)
        return 1;
    int closed = file_close(slot->file);
    slot_release(slot);
    return closed;
}
