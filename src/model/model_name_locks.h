/*
 * One lock per model in the process, keyed by the model file's name.
 *
 * A save or load of a model file, with the statistics file beside it,
 * holds the lock of the model file's name as the caller gave it, so that
 * the threads of a process always find a model with its own statistics,
 * while saves and loads of other models go on at the same time.  Two
 * spellings of one file ("a.mod", "./a.mod") are two names here; the lock
 * file of the pair (model_file.h), which orders processes, orders them as
 * well.
 *
 * The table has MODEL_NAME_LOCKS slots.  A slot belongs to one name while
 * calls on that name hold or wait for its lock, and is free again after
 * the last of them; a call that finds every slot taken by other names waits
 * for one to become free.  Names are told apart by a 64-bit hash: two names
 * of one hash share a slot, which only makes them wait for each other.  A
 * call holds one of these locks at a time, so they cannot deadlock.  The
 * table is static and needs no initialisation.
 */
#ifndef BARSVM_MODEL_MODEL_NAME_LOCKS_H
#define BARSVM_MODEL_MODEL_NAME_LOCKS_H

enum { MODEL_NAME_LOCKS = 64 };

struct model_name_lock;

/* Waits until the calling thread holds the lock of model_file's name, and
   returns it.  Not recursive. */
struct model_name_lock *model_name_lock_acquire(const char *model_file);

/* Releases a lock that model_name_lock_acquire returned. */
void model_name_lock_release(struct model_name_lock *lock);

#endif
