/* Threads over POSIX threads; the processor count comes from Linux's
   sched_getaffinity. */
#include "platform/platform.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

static_assert(sizeof(pthread_t) <= sizeof(unsigned long long), "a pthread_t fits in an id");

namespace {

void *thread_main(void *argument)
{
    struct platform_thread *thread = (struct platform_thread *)argument;
    /* The call's state, which a new thread inherits here but not on
       Windows: set the same way on both. */
    fpu_state_set_default();
    thread->main(thread->argument);
    return NULL;
}

}  // namespace

int platform_thread_start(struct platform_thread *thread, void (*main)(void *), void *argument)
{
    thread->main = main;
    thread->argument = argument;
    pthread_t id;
    // The new thread reads main and argument from this struct, so both are stored before it starts
    // and the struct must outlive that read. The id is stored only after creation, so main cannot
    // count on finding it there.
    if (pthread_create(&id, NULL, thread_main, thread) != 0)
        return -1;
    thread->id.number = (unsigned long long)id;
    return 0;
}

void platform_thread_join(struct platform_thread *thread)
{
    pthread_join((pthread_t)thread->id.number, NULL);
}

void platform_thread_identity_get(struct platform_thread_identity *identity)
{
    identity->id = (unsigned long long)gettid();
    identity->instance = (unsigned long long)pthread_self();
}

void platform_thread_yield(void)
{
    sched_yield();
}

void platform_sleep_microseconds(long long microseconds)
{
    struct timespec pause;
    // 2500000 becomes 2 s and 500000000 ns, which keeps tv_nsec below the 1000000000 that
    // nanosleep refuses.
    pause.tv_sec = (time_t)(microseconds / 1000000);
    pause.tv_nsec = (long)(microseconds % 1000000) * 1000;
    // A signal ends nanosleep early with the time left written back to pause, so the loop sleeps
    // only the remainder; a negative time fails with EINVAL and returns at once.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

void platform_thread_pause(void)
{
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

long long platform_clock_microseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

int processor_count(void)
{
    cpu_set_t set;
    long processors = 0;
    // The call fails when the kernel's mask is larger than cpu_set_t; the online count then stands
    // in, and 1 if that gives nothing either.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    if (processors < 1)
        processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors < 1 ? 1 : (int)processors;
}
