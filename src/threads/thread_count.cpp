#include "threads/thread_team.h"

#include "platform/platform.h"

#include <stdlib.h>

#include <atomic>

namespace {

/* Workers of all teams of the process at this moment. */
std::atomic<int> workers_out{0};

/* The whole number in text, or 0 when text is not one from 1 to
   THREADS_MAX. */
int thread_setting(const char *text)
{
    char *end = NULL;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > THREADS_MAX)
        return 0;
    return (int)value;
}

}  // namespace

int thread_count(void)
{
    char text[16];
    if (environment_value("BARSVM_THREADS", text, (int)sizeof text) == 0) {
        int setting = thread_setting(text);
        if (setting > 0)
            return setting;
    }
    int processors = processor_count();
    return processors < THREADS_DEFAULT_CAP ? processors : THREADS_DEFAULT_CAP;
}

int thread_workers_take(int wanted, int limit)
{
    int out = workers_out.load();
    for (;;) {
        int granted = limit - out < wanted ? limit - out : wanted;
        if (granted <= 0)
            return 0;
        if (workers_out.compare_exchange_weak(out, out + granted))
            return granted;
    }
}

void thread_workers_return(int count)
{
    workers_out -= count;
}
