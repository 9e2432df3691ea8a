#include "libsvm/kernel_columns.h"

#include "platform/platform.h"

namespace {

struct thread_value lent_team = THREAD_VALUE_INIT;

}  // namespace

struct thread_team *kernel_team_lend(struct thread_team *team)
{
    struct thread_team *before = kernel_team();
    /* A thread that cannot hold the team fills its columns alone. */
    (void)thread_value_set(&lent_team, team);
    return before;
}

struct thread_team *kernel_team(void)
{
    return static_cast<struct thread_team *>(thread_value_get(&lent_team));
}
