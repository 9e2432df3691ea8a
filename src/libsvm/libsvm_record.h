/*
 * Every block that libsvm allocates belongs to a record, so that a call that
 * fails part-way can release what libsvm left behind.
 *
 * libsvm is compiled with its malloc, calloc, realloc, free and strdup, and
 * its new and delete, routed to the functions of libsvm_memory.h.  Those
 * allocate through the library's allocator, put each block in the record of
 * the calling thread, and throw std::bad_alloc when an allocation fails;
 * libsvm's free and delete take the block out of its record again.  A
 * model function opens a record around its libsvm calls, catches the
 * std::bad_alloc, and closes the record, which releases every block that
 * libsvm still held: the arrays of a half-trained solver as much as those
 * of a half-read model.
 *
 * libsvm's code cannot pass a record along, so the thread's current record
 * is kept in a per-thread value (platform.h; as are the input of
 * libsvm_stdio.h, the team of kernel_columns.h and the rows of
 * support_vectors.h) that libsvm_record_begin
 * sets and libsvm_record_end restores.  Records nest: a record begun while
 * another is current replaces it until it ends.  Beginning a thread's
 * first record can fail, when the thread's per-thread storage cannot be
 * allocated: the caller then runs no libsvm code and fails as for any
 * allocation (a worker fails its parent record).
 *
 * On one thread:
 *
 *     struct libsvm_record record;
 *     if (libsvm_record_begin(&record, NULL) != 0)
 *         return ... "Not enough memory" ...;
 *     try {
 *         model = svm_train(problem, param);   // or any libsvm calls
 *     } catch (const std::bad_alloc &) {
 *         model = NULL;                          // blocks released below
 *     }
 *     libsvm_record_end(&record);
 *
 * libsvm_record_keep before libsvm_record_end hands the blocks over to
 * whoever holds them, such as the model that svm_load_model returned: they
 * then belong to no record and are released by libsvm's own free, as
 * svm_free_and_destroy_model does.
 *
 * On worker threads that a call starts and joins: each worker begins a
 * record of its own with the call's record as its parent, so that workers
 * never contend for one record, and catches std::bad_alloc itself (an
 * exception must not leave a thread's function):
 *
 *     void worker(struct work *work)             // on the worker thread
 *     {
 *         struct libsvm_record mine;
 *         if (libsvm_record_begin(&mine, work->record) != 0) {
 *             libsvm_record_fail(work->record);
 *             return;
 *         }
 *         try {
 *             ... libsvm code: kernel columns, svm_predict ...
 *         } catch (const std::bad_alloc &) {
 *             libsvm_record_fail(&mine);
 *         }
 *         libsvm_record_end(&mine);    // blocks and failure go to the parent
 *     }
 *
 * Code inside libsvm that starts workers finds the record to hand them with
 * libsvm_record_current() on its own thread.
 *
 * After joining every worker the caller asks libsvm_record_failed(record)
 * of the record it handed out and fails the run as if the allocation had
 * failed on its own thread: inside libsvm's code by throwing
 * std::bad_alloc again (libsvm_record_throw_if_failed), in the library's
 * code by its "Not enough memory" path.  The caller's record must stay
 * current on the caller's thread, and alive, until every worker that was
 * handed it has ended its own record.
 *
 * A block may be freed on another thread than the one that allocated it;
 * the record it belongs to is locked for that.  A block that a worker
 * allocated is freed elsewhere only once that worker's record has ended.
 */
#ifndef BARSVM_LIBSVM_RECORD_H
#define BARSVM_LIBSVM_RECORD_H

#include "platform/platform.h"

struct libsvm_block;

/* Opaque to its users: begin fills it, end empties it. */
struct libsvm_record {
    struct platform_lock lock;
    struct libsvm_block *blocks;
    struct libsvm_record *parent;
    struct libsvm_record *enclosing;
    int failed;
};

/* Makes record the calling thread's current record, empty and not failed.
   parent is null for a call's own record, or the record of the thread that
   started this worker.  Returns 0, or -1 with nothing begun (record is not
   to be ended) when the thread cannot hold a current record; a record begun
   while another is current always begins. */
int libsvm_record_begin(struct libsvm_record *record, struct libsvm_record *parent);

/* The calling thread's current record, or null. */
struct libsvm_record *libsvm_record_current(void);

/* Gives up the blocks that record holds: they stay allocated and belong to
   no record.  Used when libsvm returns something that outlives the record. */
void libsvm_record_keep(struct libsvm_record *record);

/* Marks record as failed: an allocation on its thread could not be made. */
void libsvm_record_fail(struct libsvm_record *record);

/* 1 when record, or a worker's record that ended into it, has failed. */
int libsvm_record_failed(struct libsvm_record *record);

/* Throws std::bad_alloc when record has failed; for libsvm's own code that
   ran part of its work on workers. */
void libsvm_record_throw_if_failed(struct libsvm_record *record);

/* Ends record, which must be the calling thread's current one, and makes
   the record current again that was current when it began.  Without a
   parent every block still in record is released; with one, the blocks and
   a failure move to the parent. */
void libsvm_record_end(struct libsvm_record *record);

#endif
