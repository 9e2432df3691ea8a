/*
 * The library loaded and unloaded again and again in one process, as a
 * host loads it when a script starts and frees it when the script is
 * removed or recompiled (LoadLibrary and FreeLibrary, dlopen and dlclose).
 * After a warm-up the program counts what the process has, runs CYCLES
 * more cycles and counts again: not one per-thread slot (TLS and FLS slots
 * on Windows, thread-specific keys on POSIX), no descriptor and under 100
 * bytes of memory a cycle may be lost.  Each cycle, by MODE:
 *
 *     bare       loads and unloads, no call
 *     calls      the gFile functions, a training and prediction run and a
 *                failed call whose line Example5Failure reads, on the
 *                loading thread
 *     thread     the same calls on a second thread, which exits before
 *                the unload
 *     lingering  the calls on the loading thread, and a gFileRead and a
 *                failed call on a thread that stays alive across every
 *                unload
 *     exceptions for a LIBRARY linked with the DLL's runtime alone
 *                (runtime_probe.cpp, Windows): C++ exceptions thrown and
 *                caught on the loading thread and on a second thread
 *
 * Where calls are made, each cycle also leaves two handles behind, one
 * closed before the unload and one still open at it: the next load must
 * refuse both, no handle of any load may equal one of an earlier load, and
 * the file left open must be free for others once the library is gone.
 * Memory is the process's committed private memory on Windows and the
 * bytes that the heap has handed out on Linux (the sanitizer's count under
 * AddressSanitizer).
 *
 * usage: library_reload LIBRARY FOLDER CYCLES MODE
 */
#ifndef _WIN32
#define _GNU_SOURCE
#endif
#include "barsvm.h"

#include "process_counts.h"
#include "walk_bars.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>
#endif

enum { WARM_UP_CYCLES = 50, MEMORY_PER_CYCLE_LIMIT = 100 };
#ifdef _WIN32
/* The DLL's static libgcc makes a semaphore for the lock of its list of
   exception tables when the DLL registers its tables at each load, and
   never closes it: the one handle that a cycle may leave. */
enum { DESCRIPTORS_PER_CYCLE = 1 };
#else
enum { DESCRIPTORS_PER_CYCLE = 0 };
#endif
enum { HISTORY_BARS = 120, PREDICT_BARS = 30 };

static int failures;

#define CHECK(condition, ...)                 \
    do {                                      \
        if (!(condition)) {                   \
            printf("FAILED: " __VA_ARGS__);   \
            printf("\n");                     \
            if (++failures == 20)             \
                exit(1);                      \
        }                                     \
    } while (0)

/* ---- The platform's loader, threads and counts ----------------------- */

#ifdef _WIN32
typedef HMODULE library;
typedef HANDLE thread;
#define EXPORT_CALL __stdcall
#else
typedef void *library;
typedef pthread_t thread;
#define EXPORT_CALL
#endif

static library library_open(const char *path)
{
#ifdef _WIN32
    return LoadLibraryA(path);
#else
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

static int library_close(library handle)
{
#ifdef _WIN32
    return FreeLibrary(handle) ? 0 : -1;
#else
    return dlclose(handle);
#endif
}

static void *library_function(library handle, const char *name)
{
#ifdef _WIN32
    return (void *)GetProcAddress(handle, name);
#else
    return dlsym(handle, name);
#endif
}

static int thread_start(thread *t, void *(*main)(void *), void *argument)
{
#ifdef _WIN32
    *t = CreateThread(NULL, 0, (LPTHREAD_START_ROUTINE)(void *)main, argument, 0, NULL);
    return *t != NULL ? 0 : -1;
#else
    return pthread_create(t, NULL, main, argument) == 0 ? 0 : -1;
#endif
}

static void thread_join(thread t)
{
#ifdef _WIN32
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
#else
    pthread_join(t, NULL);
#endif
}

/* The per-thread slots that the process could still make: every one is
   made, counted and given back. */
#ifdef _WIN32
static int free_tls_slots(void)
{
    static DWORD slots[4096];
    int count = 0;
    while (count < 4096 && (slots[count] = TlsAlloc()) != TLS_OUT_OF_INDEXES)
        count++;
    for (int i = 0; i < count; i++)
        TlsFree(slots[i]);
    return count;
}

static int free_fls_slots(void)
{
    static DWORD slots[4096];
    int count = 0;
    while (count < 4096 && (slots[count] = FlsAlloc(NULL)) != FLS_OUT_OF_INDEXES)
        count++;
    for (int i = 0; i < count; i++)
        FlsFree(slots[i]);
    return count;
}
#else
static int free_keys(void)
{
    static pthread_key_t keys[PTHREAD_KEYS_MAX];
    int count = 0;
    while (count < PTHREAD_KEYS_MAX && pthread_key_create(&keys[count], NULL) == 0)
        count++;
    for (int i = 0; i < count; i++)
        pthread_key_delete(keys[i]);
    return count;
}
#endif

#if !defined(_WIN32) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif
#if !defined(_WIN32) && defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#endif
#ifdef UNDER_ASAN
/* The sanitizer's count of the bytes that the heap has handed out. */
size_t __sanitizer_get_current_allocated_bytes(void);
#endif

/* The memory that a leak would grow. */
static long long memory_in_use(void)
{
#ifdef _WIN32
    long long committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (char *address = NULL;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = (char *)region.BaseAddress + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += (long long)region.RegionSize;
        if ((char *)region.BaseAddress + region.RegionSize < address)
            break;
    }
    return committed;
#elif defined(UNDER_ASAN)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    return (long long)mallinfo2().uordblks;
#endif
}

/* ---- One load of the library ---------------------------------------- */

struct exports {
    int(EXPORT_CALL *example5)(const double *, const double *, const double *, const double *,
                               const double *, const double *, const double *, const double *,
                               const double *, const double *, const double *, const double *,
                               const double *, int, int, int, int, int, double, int,
                               const char *, double, double, double *, int, int, int, int);
    int(EXPORT_CALL *open)(const char *, int);
    int(EXPORT_CALL *close)(int);
    int(EXPORT_CALL *write)(int, const char *);
    const char *(EXPORT_CALL *read)(int, int);
    unsigned(EXPORT_CALL *size)(int);
    int(EXPORT_CALL *failure)(char *, int);
    int(EXPORT_CALL *probe_throw)(int);
};

static library loaded;
static struct exports calls;

enum mode { BARE, CALLS, THREAD, LINGERING, EXCEPTIONS };

static void load(const char *path, enum mode mode)
{
    loaded = library_open(path);
    if (loaded == NULL) {
        printf("FAILED: cannot load %s\n", path);
        exit(1);
    }
    if (mode == EXCEPTIONS) {
        *(void **)&calls.probe_throw = library_function(loaded, "probe_throw@4");
        if (!calls.probe_throw) {
            printf("FAILED: %s has no probe_throw\n", path);
            exit(1);
        }
        return;
    }
    *(void **)&calls.example5 = library_function(loaded, "Example5");
    *(void **)&calls.open = library_function(loaded, "gFileOpen");
    *(void **)&calls.close = library_function(loaded, "gFileClose");
    *(void **)&calls.write = library_function(loaded, "gFileWrite");
    *(void **)&calls.read = library_function(loaded, "gFileRead");
    *(void **)&calls.size = library_function(loaded, "gFileSize");
    *(void **)&calls.failure = library_function(loaded, "Example5Failure");
    if (!calls.example5 || !calls.open || !calls.close || !calls.write || !calls.read ||
        !calls.size || !calls.failure) {
        printf("FAILED: an export is missing\n");
        exit(1);
    }
}

static void unload(void)
{
    CHECK(library_close(loaded) == 0, "the library did not unload");
    loaded = NULL;
}

/* ---- The calls of a cycle ------------------------------------------- */

static const char *folder;
static struct walk_bars bars;

/* Every handle that a load gave out, to be refused by the later ones. */
enum { HANDLES_MAX = 4 * 100000 };
static int handles_given[HANDLES_MAX];
static int handles_count;

static void handle_given(int handle)
{
    for (int i = 0; i < handles_count; i++)
        if (handles_given[i] == handle) {
            CHECK(0, "handle %d was given out by an earlier load too", handle);
            return;
        }
    if (handles_count < HANDLES_MAX)
        handles_given[handles_count++] = handle;
}

static void path_make(char *path, size_t size, const char *name)
{
    snprintf(path, size, "%s/%s", folder, name);
}

/* The gFile functions on the file name, a training and prediction run that
   saves its statistics beside the model, and a failed call, whose line the
   thread keeps until the unload or its exit. */
static void library_calls(const char *name)
{
    char path[4096];
    path_make(path, sizeof path, name);
    int handle = calls.open(path, 3);
    CHECK(handle != -1, "gFileOpen(%s) failed", path);
    handle_given(handle);
    CHECK(calls.write(handle, "abc") != 0, "gFileWrite failed");
    CHECK(calls.size(handle) == 3, "gFileSize is not 3");
    calls.read(handle, 8);
    CHECK(calls.close(handle) != 0, "gFileClose failed");

    char base_name[4096];
    path_make(base_name, sizeof base_name, "model");
    static double predictions[PREDICT_BARS];
    int status = calls.example5(bars.stamp, bars.entry, bars.low, bars.high, bars.series[0],
                                bars.series[1], bars.series[2], bars.series[3], bars.series[4],
                                bars.series[5], bars.series[6], bars.series[7], bars.series[8],
                                HISTORY_BARS, PREDICT_BARS, 10, 20, 20, 0.0001, 2, base_name,
                                1.0, 0.0, predictions, 0, 2, 3, 0);
    CHECK(status == 0, "Example5 returned %d", status);
    char line[64];
    CHECK(calls.close(0) == 0 && calls.failure(line, sizeof line) == 20 &&
              strcmp(line, "handle 0 is not open") == 0,
          "Example5Failure did not read the failed gFileClose");
}

/* The handles that a cycle leaves for the next load: one closed, one that
   is still open at the unload. */
static int stale_closed = -1, stale_open = -1;

static void handles_leave(void)
{
    char closed_path[4096], open_path[4096];
    path_make(closed_path, sizeof closed_path, "closed");
    path_make(open_path, sizeof open_path, "open");
    stale_closed = calls.open(closed_path, 1);
    stale_open = calls.open(open_path, 3);
    CHECK(stale_closed != -1 && stale_open != -1, "gFileOpen failed");
    handle_given(stale_closed);
    handle_given(stale_open);
    CHECK(calls.close(stale_closed) != 0, "gFileClose failed");
    CHECK(calls.write(stale_open, "stale") != 0, "gFileWrite failed");
}

/* In the next load: neither handle reaches a file, and the file that was
   open at the unload is no longer held. */
static void handles_check_refused(void)
{
    int stale[2] = {stale_closed, stale_open};
    for (int i = 0; i < 2; i++) {
        CHECK(calls.size(stale[i]) == 0xFFFFFFFFu, "the stale handle %d has a size", stale[i]);
        CHECK(calls.write(stale[i], "x") == 0, "the stale handle %d wrote", stale[i]);
        CHECK(calls.read(stale[i], 8)[0] == '\0', "the stale handle %d read", stale[i]);
        CHECK(calls.close(stale[i]) == 0, "the stale handle %d closed", stale[i]);
    }
    char open_path[4096];
    path_make(open_path, sizeof open_path, "open");
    CHECK(remove(open_path) == 0, "the file open at the unload is still held");
}

static void *calling_thread_main(void *argument)
{
    (void)argument;
    library_calls("thread");
    return NULL;
}

static void *throwing_thread_main(void *argument)
{
    (void)argument;
    CHECK(calls.probe_throw(3) == 3, "an exception was not caught on the second thread");
    return NULL;
}

/* A host thread that lives across every unload: in each load it reads
   once, which gives it a read buffer of that load. */
#ifdef _WIN32
static HANDLE lingering_go, lingering_done;
#else
static pthread_mutex_t lingering_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t lingering_wake = PTHREAD_COND_INITIALIZER;
static int lingering_turn, lingering_finished, lingering_stop;
#endif

static void *lingering_main(void *argument)
{
    (void)argument;
    char path[4096];
    path_make(path, sizeof path, "lingering");
    for (;;) {
#ifdef _WIN32
        WaitForSingleObject(lingering_go, INFINITE);
        int stop = calls.read == NULL;
#else
        pthread_mutex_lock(&lingering_lock);
        while (lingering_turn == lingering_finished && !lingering_stop)
            pthread_cond_wait(&lingering_wake, &lingering_lock);
        int stop = lingering_stop;
        pthread_mutex_unlock(&lingering_lock);
#endif
        if (stop)
            return NULL;
        int handle = calls.open(path, 1);
        CHECK(handle != -1, "gFileOpen(%s) failed on the lingering thread", path);
        calls.read(handle, 8);
        calls.close(handle);
        calls.close(0);
#ifdef _WIN32
        SetEvent(lingering_done);
#else
        pthread_mutex_lock(&lingering_lock);
        lingering_finished++;
        pthread_cond_broadcast(&lingering_wake);
        pthread_mutex_unlock(&lingering_lock);
#endif
    }
}

/* Lets the lingering thread make its calls in this load and waits for it. */
static void lingering_read(void)
{
#ifdef _WIN32
    SetEvent(lingering_go);
    WaitForSingleObject(lingering_done, INFINITE);
#else
    pthread_mutex_lock(&lingering_lock);
    lingering_turn++;
    pthread_cond_broadcast(&lingering_wake);
    while (lingering_finished != lingering_turn)
        pthread_cond_wait(&lingering_wake, &lingering_lock);
    pthread_mutex_unlock(&lingering_lock);
#endif
}

static void lingering_stop_thread(thread t)
{
#ifdef _WIN32
    calls.read = NULL;
    SetEvent(lingering_go);
#else
    pthread_mutex_lock(&lingering_lock);
    lingering_stop = 1;
    pthread_cond_broadcast(&lingering_wake);
    pthread_mutex_unlock(&lingering_lock);
#endif
    thread_join(t);
}

static void cycle(const char *path, enum mode mode, int first)
{
    load(path, mode);
    if (mode == BARE) {
        unload();
        return;
    }
    if (mode == EXCEPTIONS) {
        CHECK(calls.probe_throw(3) == 3, "an exception was not caught");
        thread t;
        CHECK(thread_start(&t, throwing_thread_main, NULL) == 0, "no thread");
        thread_join(t);
        unload();
        return;
    }
    if (!first)
        handles_check_refused();
    if (mode == THREAD) {
        thread t;
        CHECK(thread_start(&t, calling_thread_main, NULL) == 0, "no thread");
        thread_join(t);
    } else {
        library_calls("main");
    }
    if (mode == LINGERING)
        lingering_read();
    handles_leave();
    unload();
}

int main(int argc, char **argv)
{
    static const char *mode_names[] = {"bare", "calls", "thread", "lingering", "exceptions"};
    int mode = -1;
    for (int m = 0; argc == 5 && m < 5; m++)
        if (strcmp(argv[4], mode_names[m]) == 0)
            mode = m;
    int cycles = argc == 5 ? atoi(argv[3]) : 0;
    if (mode < 0 || cycles < 1) {
        fprintf(stderr, "usage: library_reload LIBRARY FOLDER CYCLES "
                        "bare|calls|thread|lingering|exceptions\n");
        return 2;
    }
    folder = argv[2];
    walk_bars_make(&bars, HISTORY_BARS, 3u);
    char lingering_path[4096];
    path_make(lingering_path, sizeof lingering_path, "lingering");
    FILE *lingering_file = fopen(lingering_path, "wb");
    if (lingering_file != NULL) {
        fputs("lingering", lingering_file);
        fclose(lingering_file);
    }
    thread lingering = 0;
    if (mode == LINGERING) {
#ifdef _WIN32
        lingering_go = CreateEventA(NULL, FALSE, FALSE, NULL);
        lingering_done = CreateEventA(NULL, FALSE, FALSE, NULL);
#endif
        if (thread_start(&lingering, lingering_main, NULL) != 0) {
            printf("FAILED: no lingering thread\n");
            return 1;
        }
    }

    for (int c = 0; c < WARM_UP_CYCLES; c++)
        cycle(argv[1], (enum mode)mode, c == 0);
#ifdef _WIN32
    int tls_before = free_tls_slots(), fls_before = free_fls_slots();
#else
    int keys_before = free_keys();
#endif
    int descriptors_before = descriptors_open();
    long long memory_before = memory_in_use();

    for (int c = 0; c < cycles; c++)
        cycle(argv[1], (enum mode)mode, 0);

    long long memory_after = memory_in_use();
    int descriptors_after = descriptors_open();
    double per_cycle = (double)(memory_after - memory_before) / cycles;
#ifdef _WIN32
    int tls_after = free_tls_slots(), fls_after = free_fls_slots();
    printf("%s: %d cycles: %d TLS and %d FLS slots lost, %d handles, %.1f bytes a cycle\n",
           mode_names[mode], cycles, tls_before - tls_after, fls_before - fls_after,
           descriptors_after - descriptors_before, per_cycle);
    CHECK(tls_after == tls_before, "%d TLS slots lost", tls_before - tls_after);
    CHECK(fls_after == fls_before, "%d FLS slots lost", fls_before - fls_after);
#else
    int keys_after = free_keys();
    printf("%s: %d cycles: %d keys lost, %d descriptors, %.1f bytes a cycle\n",
           mode_names[mode], cycles, keys_before - keys_after,
           descriptors_after - descriptors_before, per_cycle);
    CHECK(keys_after == keys_before, "%d thread-specific keys lost", keys_before - keys_after);
#endif
    CHECK(descriptors_after - descriptors_before <= DESCRIPTORS_PER_CYCLE * cycles,
          "%d descriptors more", descriptors_after - descriptors_before);
    CHECK(per_cycle < MEMORY_PER_CYCLE_LIMIT, "memory grew by %.1f bytes a cycle", per_cycle);
    if (mode == LINGERING)
        lingering_stop_thread(lingering);
    if (failures != 0) {
        printf("%d failures\n", failures);
        return 1;
    }
    return 0;
}
