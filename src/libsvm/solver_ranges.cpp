/*
 * Cuts rows into near-equal ranges, rounding inner bounds down alike so that each range ends where
 * the next begins.
 */
#include "libsvm/solver_ranges.h"

int solver_range_count(int rows)
{
    struct thread_team *team = kernel_team();
    if (team == nullptr || rows < SOLVER_SPLIT_MIN)
        return 1;
    return thread_team_size(team);
}

void solver_range(int rows, int count, int range, int *begin, int *end)
{
    /* 64 bits: rows * range may exceed an int. */
    long long first = (long long)rows * range / count;
    // 4000 rows in 3 ranges give bounds 0, 1328, 2656 and 4000.
    long long last = (long long)rows * (range + 1) / count;
    *begin = range == 0 ? 0 : (int)(first - first % SOLVER_RANGE_ALIGN);
    *end = range == count - 1 ? rows : (int)(last - last % SOLVER_RANGE_ALIGN);
}
