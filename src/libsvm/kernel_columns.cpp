#include "libsvm/kernel_columns.h"

namespace {

thread_local struct thread_team *lent_team = nullptr;

}  // namespace

struct thread_team *kernel_team_lend(struct thread_team *team)
{
    struct thread_team *before = lent_team;
    lent_team = team;
    return before;
}

struct thread_team *kernel_team(void)
{
    return lent_team;
}
