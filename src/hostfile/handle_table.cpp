#include "hostfile/handle_table.h"

#include <stddef.h>

/* Handles are the numbers FIRST_HANDLE ... 2^31 - 1, never negative and
   never below 4096, so that 0, 1, 2 and other small descriptors are none.
   Each open takes the next position of the load, and its handle is the
   position's number: FIRST_HANDLE + position % HANDLE_NUMBERS.  A load's
   first position is the process's monotonic clock in microseconds at its
   first open, and the unload waits until the clock has passed the last
   position given out (which it has, unless the load opened more than a
   file a microsecond), so that the positions of all the loads of a process
   follow one another.  In one load no number comes round again; across
   loads a number comes round once the clock has moved on by
   HANDLE_NUMBERS microseconds (35.8 minutes). */
enum { FIRST_HANDLE = 4096 };
static const long long HANDLE_NUMBERS = 0x80000000LL - FIRST_HANDLE;

/* Room for the open handles, twice as many as may be open, found by their
   number with linear probing. */
enum { TABLE_SIZE = 2 * HANDLE_TABLE_OPEN_MAX };

enum entry_state { ENTRY_FREE, ENTRY_OPEN, ENTRY_CLOSING };

struct entry {
    int handle;
    int state;
    int users; /* operations between handle_table_use and _done */
    platform_file file;
};

static struct {
    struct entry entries[TABLE_SIZE];
    /* Reserved and open handles, and closed ones whose file is still
       being closed: at most HANDLE_TABLE_OPEN_MAX. */
    int held;
    /* Positions of this load: none is given out before the first open. */
    int started;
    long long first_position, next_position;
} table;

/* Held for a few instructions at a time, never across a system call (but
   at the unload, when no call of the library may run). */
static struct platform_lock table_lock = PLATFORM_LOCK_INIT;

static struct entry *entry_of(int handle)
{
    if (handle < FIRST_HANDLE)
        return NULL;
    for (unsigned index = (unsigned)handle % TABLE_SIZE;; index = (index + 1) % TABLE_SIZE) {
        struct entry *entry = &table.entries[index];
        if (entry->state == ENTRY_FREE)
            return NULL;
        if (entry->handle == handle)
            return entry;
    }
}

/* Takes entry out of the table, moving the entries after it in its probe
   sequence back so that each stays findable. */
static void entry_remove(struct entry *entry)
{
    unsigned hole = (unsigned)(entry - table.entries);
    table.entries[hole].state = ENTRY_FREE;
    for (unsigned index = (hole + 1) % TABLE_SIZE; table.entries[index].state != ENTRY_FREE;
         index = (index + 1) % TABLE_SIZE) {
        unsigned home = (unsigned)table.entries[index].handle % TABLE_SIZE;
        /* The entry may fill the hole when its home does not lie between
           the hole and its place, going round the table. */
        int stays = hole < index ? home > hole && home <= index : home > hole || home <= index;
        if (stays)
            continue;
        table.entries[hole] = table.entries[index];
        table.entries[index].state = ENTRY_FREE;
        hole = index;
    }
}

/* The unload: the files still open are closed, for no later load can reach
   them, and the clock is let pass the last position given out. */
static void table_unload(void)
{
    platform_lock_acquire(&table_lock);
    for (unsigned index = 0; index < TABLE_SIZE; index++) {
        struct entry *entry = &table.entries[index];
        if (entry->state != ENTRY_FREE)
            file_close(entry->file);
        entry->state = ENTRY_FREE;
    }
    table.held = 0;
    if (table.started) {
        long long ahead;
        while ((ahead = table.next_position - platform_clock_microseconds()) > 0)
            platform_sleep_microseconds(ahead);
    }
    table.started = 0;
    platform_lock_release(&table_lock);
}

static struct unload_hook table_unload_hook = {table_unload, NULL, 0};

int handle_table_reserve(void)
{
    unload_hook_register(&table_unload_hook);
    platform_lock_acquire(&table_lock);
    /* Room is kept for the numbers that opens skip. */
    int result = table.held >= HANDLE_TABLE_OPEN_MAX ? HANDLE_TABLE_FULL
                 : table.started && table.next_position - table.first_position >=
                                        HANDLE_NUMBERS - HANDLE_TABLE_OPEN_MAX
                     ? HANDLE_TABLE_SPENT
                     : 0;
    if (result == 0)
        table.held++;
    platform_lock_release(&table_lock);
    return result;
}

int handle_table_fill(platform_file file)
{
    platform_lock_acquire(&table_lock);
    if (!table.started) {
        table.first_position = table.next_position = platform_clock_microseconds();
        table.started = 1;
    }
    /* A number that came round while its handle is still open is skipped. */
    int handle;
    do {
        handle = (int)(FIRST_HANDLE + table.next_position % HANDLE_NUMBERS);
        table.next_position++;
    } while (entry_of(handle) != NULL);
    unsigned index = (unsigned)handle % TABLE_SIZE;
    while (table.entries[index].state != ENTRY_FREE)
        index = (index + 1) % TABLE_SIZE;
    struct entry *entry = &table.entries[index];
    entry->handle = handle;
    entry->state = ENTRY_OPEN;
    entry->users = 0;
    entry->file = file;
    platform_lock_release(&table_lock);
    return handle;
}

void handle_table_unreserve(void)
{
    platform_lock_acquire(&table_lock);
    table.held--;
    platform_lock_release(&table_lock);
}

int handle_table_use(int handle, platform_file *file)
{
    platform_lock_acquire(&table_lock);
    struct entry *entry = entry_of(handle);
    int open = entry != NULL && entry->state == ENTRY_OPEN;
    if (open) {
        entry->users++;
        *file = entry->file;
    }
    platform_lock_release(&table_lock);
    if (!open)
        host_file_not_open();
    return open;
}

/* Closes file, whose handle has left the table, and gives back its room. */
static int file_release(platform_file file)
{
    int closed = file_close(file);
    handle_table_unreserve();
    return closed;
}

void handle_table_done(int handle)
{
    platform_lock_acquire(&table_lock);
    struct entry *entry = entry_of(handle);
    int last = --entry->users == 0 && entry->state == ENTRY_CLOSING;
    platform_file file = entry->file;
    if (last)
        entry_remove(entry);
    platform_lock_release(&table_lock);
    if (last)
        file_release(file);
}

int handle_table_close(int handle)
{
    platform_lock_acquire(&table_lock);
    struct entry *entry = entry_of(handle);
    int open = entry != NULL && entry->state == ENTRY_OPEN;
    int now = 0;
    platform_file file = PLATFORM_FILE_NONE;
    if (open) {
        /* From here on the handle is not found open; its file is closed
           now, or by the last operation that still uses it. */
        entry->state = ENTRY_CLOSING;
        now = entry->users == 0;
        file = entry->file;
        if (now)
            entry_remove(entry);
    }
    platform_lock_release(&table_lock);
    if (!open) {
        host_file_not_open();
        return 0;
    }
    return !now || file_release(file) ? 1 : -1;
}
