/* libsvm's solver loops on the threads of the training call.  Included by
   libsvm's svm.cpp (through the patch series of cmake/libsvm-patches),
   whose Solver cuts each of its loops over the active set (the two of
   select_working_set, each with its part of a kernel column, and the
   update of the gradient) into one contiguous range per thread of the team
   that training lent (kernel_columns.h): two rounds of the team per solver
   iteration.  Each range computes every number of its rows by the same
   expression as the loop over all rows, and the ranges' results are
   merged in range order on the calling thread, so the solver takes the
   same steps on any number of threads.  The ranges neither allocate nor
   throw. */
#ifndef BARSVM_LIBSVM_SOLVER_RANGES_H
#define BARSVM_LIBSVM_SOLVER_RANGES_H

#include "libsvm/kernel_columns.h"

/* Active sets smaller than SOLVER_SPLIT_MIN rows stay on the calling
   thread, in one range: a round of the team costs 0.5 to 1.5 us (a cache
   line's trip between cores and back), as much as the loops over a few
   thousand rows.  Measured on a 15-core virtual machine that other builds
   loaded (load 2 to 7), medians of 3 runs of the benchmark:
   - with every active set of 256 rows or more split, whole trainings took
     1.29, 1.33, 1.19, 1.42 and 1.24 times their time on one thread on
     2 threads, and 1.47, 1.46, 1.71, 1.60 and 1.36 times on 4, at 500,
     1,000, 1,500, 2,000 and 3,000 rows;
   - splitting from 1,000, 2,000, 3,000 and 4,000 rows on, 5,000-row
     trainings on 4 threads took 406-425, 392-407, 363-425 and 367-371 ms
     of wall time, and 1,225-1,293, 1,049-1,108, 690-845 and 484-516 ms
     of CPU time; 10,000-row ones about the same wall time at each
     (1,139-1,364 ms).
   A range starts at a multiple of SOLVER_RANGE_ALIGN rows, so that two
   ranges share no cache line of the solver's arrays. */
enum { SOLVER_SPLIT_MIN = 4000, SOLVER_RANGE_ALIGN = 16 };

/* How many ranges an active set of rows rows is cut into: the lent team's
   size, or 1 when there is no team or rows is below SOLVER_SPLIT_MIN. */
int solver_range_count(int rows);

/* [*begin, *end): range range of the count ranges of [0, rows). */
void solver_range(int rows, int count, int range, int *begin, int *end);

/* Calls work(range) once for every range 0 .. count - 1: on the lent
   team's threads when count is above 1, else on the calling thread.  work
   must write nothing that another range reads and must not throw. */
template <class Work> void solver_ranges_run(int count, const Work &work)
{
    if (count == 1) {
        work(0);
        return;
    }
    thread_team_run(
        kernel_team(),
        [](void *context, int, int range) { (*static_cast<const Work *>(context))(range); },
        const_cast<Work *>(&work), count);
}

#endif
