#include "threads/thread_team.h"

#include "platform/platform.h"

#include <stdlib.h>

namespace {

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

int thread_count_set(void)
{
    char text[16];
    if (environment_value("BARSVM_THREADS", text, (int)sizeof text) != 0)
        return 0;
    return thread_setting(text);
}

int thread_count(void)
{
    int setting = thread_count_set();
    if (setting > 0)
        return setting;
    int processors = processor_count();
    return processors < THREADS_DEFAULT_CAP ? processors : THREADS_DEFAULT_CAP;
}
