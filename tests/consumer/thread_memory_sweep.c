/*
 * The library loaded at run time with dlopen, as a host loads a plug-in,
 * and called on threads that have never called it, with every allocation
 * of the process failed in turn (failing_call.c): a thread's first
 * gFileRead, a training and a prediction, each trial on a new thread.  A
 * library loaded at run time has no static room for per-thread data, so
 * what it keeps per thread is allocated on a thread's first use; when that
 * allocation fails, the call must fail as for any other allocation, never
 * abort the process.  A trial ends as the unfailed call does or fails
 * cleanly: gFileRead with an empty text and the position unmoved, Example5
 * with -1 and exactly "Not enough memory" on stderr, the line that
 * Example5Failure then reads on the thread.  Afterwards a new
 * thread trains and predicts as the main thread does.  The program takes
 * thread-specific keys of its own first, as a host may, so that the
 * library's come after glibc's first 32, whose storage a thread allocates
 * on its first set of one of them.
 *
 * usage: thread_memory_sweep LIBRARY FOLDER
 */
#define _GNU_SOURCE
#include <barsvm.h>

#include "failing_call.h"
#include "walk_bars.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static __typeof__(&Example5) example5;
static __typeof__(&Example5Failure) example5_failure;
static __typeof__(&gFileOpen) gfile_open;
static __typeof__(&gFileWrite) gfile_write;
static __typeof__(&gFileRead) gfile_read;
static __typeof__(&gFileSeek) gfile_seek;
static __typeof__(&gFileClose) gfile_close;

static void *library_function(void *library, const char *name)
{
    void *function = dlsym(library, name);
    if (function == NULL) {
        fprintf(stderr, "thread_memory_sweep: no %s in the library\n", name);
        exit(1);
    }
    return function;
}

static void library_load(const char *path)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "thread_memory_sweep: %s\n", dlerror());
        exit(1);
    }
    example5 = (__typeof__(&Example5))library_function(library, "Example5");
    example5_failure = (__typeof__(&Example5Failure))library_function(library, "Example5Failure");
    gfile_open = (__typeof__(&gFileOpen))library_function(library, "gFileOpen");
    gfile_write = (__typeof__(&gFileWrite))library_function(library, "gFileWrite");
    gfile_read = (__typeof__(&gFileRead))library_function(library, "gFileRead");
    gfile_seek = (__typeof__(&gFileSeek))library_function(library, "gFileSeek");
    gfile_close = (__typeof__(&gFileClose))library_function(library, "gFileClose");
}

/* ---- A call on a new thread ------------------------------------------- */

/* A thread that has not called the library yet, waiting to make one call. */
struct new_thread {
    pthread_t id;
    sem_t go, done;
    int (*call)(void *);
    void *argument;
    int result;
};

static void semaphore_wait(sem_t *semaphore)
{
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

static void *new_thread_main(void *argument)
{
    struct new_thread *thread = argument;
    semaphore_wait(&thread->go);
    thread->result = thread->call(thread->argument);
    sem_post(&thread->done);
    return NULL;
}

/* For call_failing: hands the call to the waiting thread and waits for its
   result, so that only the call's own allocations are counted. */
static int call_handed_over(void *argument)
{
    struct new_thread *thread = argument;
    sem_post(&thread->go);
    semaphore_wait(&thread->done);
    return thread->result;
}

/* call_failing, with call(argument) made on a new thread. */
static int call_failing_on_new_thread(int (*call)(void *), void *argument, long fail,
                                      char *line, size_t size, int *reached)
{
    struct new_thread thread = {.call = call, .argument = argument};
    if (sem_init(&thread.go, 0, 0) != 0 || sem_init(&thread.done, 0, 0) != 0 ||
        pthread_create(&thread.id, NULL, new_thread_main, &thread) != 0) {
        fprintf(stderr, "thread_memory_sweep: no thread\n");
        exit(1);
    }
    int result = call_failing(call_handed_over, &thread, fail, line, size, reached);
    pthread_join(thread.id, NULL);
    sem_destroy(&thread.go);
    sem_destroy(&thread.done);
    return result;
}

/* ---- The calls -------------------------------------------------------- */

static long failures;

#define CHECK(condition, ...)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            failures++;                                                                       \
            fprintf(stderr, "thread_memory_sweep: " __VA_ARGS__);                             \
            fputc('\n', stderr);                                                              \
        }                                                                                     \
    } while (0)

enum { HISTORY = 260, PREDICT = 40, PREDICTIONS = PREDICT - 2 };

static struct walk_bars bars;

struct run_call {
    const char *base;
    int run_mode;
    double predictions[PREDICTIONS];
    char failure[64]; /* Example5Failure's line after the call */
};

static int run_call(void *argument)
{
    struct run_call *run = argument;
    int result = example5(bars.stamp, bars.entry, bars.low, bars.high, bars.series[0],
                          bars.series[1], bars.series[2], bars.series[3], bars.series[4],
                          bars.series[5], bars.series[6], bars.series[7], bars.series[8],
                          HISTORY, PREDICT, 5, 8, 8, 0.0001, 2, run->base, 1.0, 0.0,
                          run->predictions, 3, 1, run->run_mode,
                          run->run_mode == BARSVM_TRAIN ? 2 : 1);
    example5_failure(run->failure, sizeof run->failure);
    return result;
}

/* Each trial completes as run on the main thread does, or fails cleanly. */
static void sweep_run(struct run_call *run, const double *predictions, const char *what)
{
    long trials = 0, failed = 0;
    char line[512];
    for (long fail = 1;; fail++) {
        int reached;
        int result = call_failing_on_new_thread(run_call, run, fail, line, sizeof line, &reached);
        trials++;
        if (result == 0) {
            /* A range file that cannot be written is said, and the run goes
               on. */
            CHECK(strcmp(line, "") == 0 || strcmp(line, "Not enough memory\n") == 0,
                  "%s, N = %ld: completed with \"%s\"", what, fail, line);
            CHECK(strcmp(run->failure, "") == 0, "%s, N = %ld: completed, and the thread reads \"%s\"",
                  what, fail, run->failure);
            if (run->run_mode == BARSVM_PREDICT)
                CHECK(memcmp(run->predictions, predictions, sizeof run->predictions) == 0,
                      "%s, N = %ld: completed with other predictions", what, fail);
        } else {
            failed++;
            CHECK(result == -1 && strcmp(line, "Not enough memory\n") == 0,
                  "%s, N = %ld: returned %d with \"%s\"", what, fail, result, line);
            CHECK(strcmp(run->failure, "Not enough memory") == 0,
                  "%s, N = %ld: the thread reads \"%s\"", what, fail, run->failure);
        }
        if (!reached)
            break;
    }
    printf("new thread allocation sweep, %s: trials %ld, failed cleanly %ld\n", what, trials,
           failed);
}

struct read_call {
    int handle;
    const char *text;
};

/* A thread's first gFileRead: 1 when it read the whole text, -1 when it
   failed with nothing read, 0 for anything else. */
static int read_call(void *argument)
{
    struct read_call *call = argument;
    const char *text = gfile_read(call->handle, 100);
    unsigned position = gfile_seek(call->handle, 0, 1);
    if (strcmp(text, call->text) == 0 && position == strlen(call->text))
        return 1;
    return text[0] == 0 && position == 0 ? -1 : 0;
}

static void sweep_read(const char *folder)
{
    char path[1100];
    snprintf(path, sizeof path, "%s/read", folder);
    struct read_call call = {gfile_open(path, 3), "a thread's first read"};
    if (call.handle == -1 || !gfile_write(call.handle, call.text)) {
        fprintf(stderr, "thread_memory_sweep: cannot write %s\n", path);
        exit(1);
    }
    long trials = 0, failed = 0;
    char line[512];
    for (long fail = 1;; fail++) {
        int reached;
        gfile_seek(call.handle, 0, 0);
        int result = call_failing_on_new_thread(read_call, &call, fail, line, sizeof line, &reached);
        trials++;
        failed += result == -1;
        CHECK(result != 0 && strcmp(line, "") == 0, "gFileRead, N = %ld: %s, printed \"%s\"",
              fail, result == 0 ? "read something else" : "read", line);
        if (!reached)
            break;
    }
    gfile_close(call.handle);
    printf("new thread allocation sweep, gFileRead: trials %ld, failed cleanly %ld\n", trials,
           failed);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: thread_memory_sweep LIBRARY FOLDER\n");
        return 2;
    }
    enum { HOST_KEYS = 40 };
    pthread_key_t keys[HOST_KEYS];
    for (int i = 0; i < HOST_KEYS; i++)
        if (pthread_key_create(&keys[i], NULL) != 0) {
            fprintf(stderr, "thread_memory_sweep: no thread-specific key\n");
            return 1;
        }
    library_load(argv[1]);
    snprintf(failing_call_stderr_file, sizeof failing_call_stderr_file, "%s/stderr.txt", argv[2]);
    /* libsvm's progress lines go to stdout; only the counts are shown. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    walk_bars_make(&bars, HISTORY, 11);
    char base[1100];
    snprintf(base, sizeof base, "%s/m", argv[2]);

    sweep_read(argv[2]);

    /* The unfailed runs on the main thread, then each swept on new threads. */
    struct run_call train = {base, BARSVM_TRAIN, {0}, ""};
    struct run_call predict = {base, BARSVM_PREDICT, {0}, ""};
    double predictions[PREDICTIONS];
    if (run_call(&train) != 0 || run_call(&predict) != 0) {
        fprintf(stderr, "thread_memory_sweep: the unfailed runs failed\n");
        return 1;
    }
    memcpy(predictions, predict.predictions, sizeof predictions);
    sweep_run(&train, predictions, "training");
    sweep_run(&predict, predictions, "prediction");

    /* A new thread trains and predicts as the main thread does. */
    char line[512];
    int reached;
    CHECK(call_failing_on_new_thread(run_call, &train, 0, line, sizeof line, &reached) == 0 &&
              call_failing_on_new_thread(run_call, &predict, 0, line, sizeof line, &reached) ==
                  0 &&
              memcmp(predict.predictions, predictions, sizeof predictions) == 0,
          "a new thread's unfailed runs differ from the main thread's");
    printf("new thread allocation sweep: %ld failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}
