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
   thread, in one range: below it a round of the team costs more than the
   threads save (see training.cpp for the figures).  A range starts at a
   multiple of SOLVER_RANGE_ALIGN rows, so that two ranges share no cache
   line of the solver's arrays. */
enum { SOLVER_SPLIT_MIN = 1000, SOLVER_RANGE_ALIGN = 16 };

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
