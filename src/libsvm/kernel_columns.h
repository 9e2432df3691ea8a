/* libsvm's kernel columns on the threads of the training call.  Included
   by libsvm's svm.cpp (through the patch series of cmake/libsvm-patches),
   whose SVC_Q::get_Q fills each column through kernel_column_fill, and by
   training, which lends its team to the calling thread around svm_train.

   The lent team is kept in a per-thread value (platform.h): libsvm's code
   cannot pass it along.  Kernel values neither allocate nor throw, so the
   workers take no part in the caller's libsvm record. */
#ifndef BARSVM_LIBSVM_KERNEL_COLUMNS_H
#define BARSVM_LIBSVM_KERNEL_COLUMNS_H

#include "threads/thread_team.h"

/* Columns shorter than KERNEL_COLUMN_SPLIT_MIN are filled on the calling
   thread alone: with dense rows (cmake/libsvm-patches) a column costs so
   little that a round of the team outweighs its help.  Longer ones are
   cut into pieces of KERNEL_PIECE values.  The solver's own loops fill
   the columns of its working pair within their ranges (solver_ranges.h);
   this is for the others (the gradient's reconstruction, columns of the
   whole problem). */
enum { KERNEL_COLUMN_SPLIT_MIN = 4096, KERNEL_PIECE = 256 };

/* Lends team (null: none) to the calling thread's kernel columns and
   returns the team lent before.  A thread that cannot hold it (its
   per-thread storage cannot be allocated) keeps none and fills its columns
   alone, with the same values. */
struct thread_team *kernel_team_lend(struct thread_team *team);

/* The team lent to the calling thread, or null. */
struct thread_team *kernel_team(void);

/* Calls fill(begin, end) for consecutive pieces of [first, last) that
   together cover it once: on the lent team's threads when the range is
   long enough, else in one piece on the calling thread.  fill must write
   nothing that another piece reads and must not throw. */
template <class Fill> void kernel_column_fill(int first, int last, const Fill &fill)
{
    struct thread_team *team = kernel_team();
    if (team == nullptr || last - first < KERNEL_COLUMN_SPLIT_MIN) {
        fill(first, last);
        return;
    }
    struct column_work {
        const Fill *fill;
        int first;
        int last;
    } work = {&fill, first, last};
    thread_team_run(
        team,
        [](void *context, int, int piece) {
            const column_work *column = static_cast<const column_work *>(context);
            int begin = column->first + piece * KERNEL_PIECE;
            int end = column->last - begin < KERNEL_PIECE ? column->last : begin + KERNEL_PIECE;
            (*column->fill)(begin, end);
        },
        &work, (last - first + KERNEL_PIECE - 1) / KERNEL_PIECE);
}

#endif
