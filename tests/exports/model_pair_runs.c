/*
 * A model and its ".scl" shared by several processes, through the library
 * as a host loads it, under scaling methods 2 and 4 (which read both files);
 * shared_model_runs has trainers and predictors at once:
 *
 *   model_pair_runs kills FOLDER METHOD
 *       a training killed at each step of its save: in each close of a
 *       file that it writes or reads back (so with the end of the file's
 *       contents still in the stream's buffer: in the middle of writing
 *       it), before and after each rename, and at evenly spaced instants
 *       from the save's first open to its end; each kill followed by a
 *       prediction; then the temporary files that the kills left, made
 *       stale, must be gone after a later training of the same base name;
 *   model_pair_runs race FOLDER METHOD ROUNDS
 *       two trainings at once, the first held between its two renames
 *       until the second has finished its save, then a prediction;
 *   model_pair_runs held FOLDER METHOD
 *       a training that sleeps inside the lock of the pair, between its
 *       two renames, for longer than the 5 s that a call waits for that
 *       lock: a prediction meanwhile must give up after those 5 s and
 *       fail, and one after the sleeper has ended must succeed.
 *
 * Every prediction must succeed and be that of one of the two models whole,
 * with that model's own statistics.  Each form prints its counts on stderr
 * and returns 0 when no prediction failed.
 *
 * The steps of a save are reached by wrapping the calls that the library
 * makes to the system: rename (MoveFileExW on Windows), fopen, fclose and
 * fsync (FlushFileBuffers).
 * On POSIX this program's own definitions take the library's calls; on
 * Windows the entries of barsvm.dll's import table are pointed at the
 * wrappers.  The wrappers act only in a child started with a step to act
 * at:
 *
 *   model_pair_runs --save FOLDER METHOD WHICH STEP
 *
 * --save trains model WHICH once with STEP armed: "count" writes to the
 * file FOLDER/steps how many fcloses and renames the save made, how many
 * microseconds passed from its first fopen to its end, and how many of its
 * renames came after a flush of a file (fsync, FlushFileBuffers) and, on
 * POSIX, were followed by a flush of a folder; "close-N" kills the
 * process in the Nth fclose, "before-N" and "after-N" before or after the
 * Nth rename, "at-N" N microseconds after the first fopen (from a thread of
 * its own); "hold" holds it after its first rename until a "release" save
 * has made its renames (at most 2 s), "release" waits (at most 2 s) until a
 * "hold" save is held before its own first rename; "sleep-N" sleeps N
 * milliseconds after its first rename, the file FOLDER/held made first.
 */
#ifndef _WIN32
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include "barsvm.h"
#include "child_process.h"
#include "process_counts.h"
#include "two_models.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef _WIN32
#include <windows.h>
#include <direct.h>
#include <sys/utime.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>
#endif


static void sleep_ms(int ms)
{
#ifdef _WIN32
    Sleep((DWORD)ms);
#else
    struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
#endif
}

/* A monotonic clock in microseconds. */
static long long clock_us(void)
{
#ifdef _WIN32
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart / frequency.QuadPart * 1000000LL +
           now.QuadPart % frequency.QuadPart * 1000000LL / frequency.QuadPart;
#else
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
#endif
}

static int file_present(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return 0;
    fclose(file);
    return 1;
}

static void marker_make(const char *name)
{
    FILE *file = fopen(name, "wb");
    if (file != NULL)
        fclose(file);
}

/* Waits until the file name exists, at most ms milliseconds. */
static void marker_wait(const char *name, int ms)
{
    for (int waited = 0; waited < ms && !file_present(name); waited += 5)
        sleep_ms(5);
}

/* ------------------------------------------------------------------------
   The steps of a save, and the wrappers that reach them. */

enum step_kind {
    STEP_NONE, STEP_COUNT, STEP_CLOSE, STEP_BEFORE, STEP_AFTER, STEP_AT, STEP_HOLD, STEP_RELEASE,
    STEP_SLEEP
};

static struct {
    enum step_kind kind;
    long number;          /* the fclose or rename of STEP_CLOSE, STEP_BEFORE, STEP_AFTER;
                             the microseconds of STEP_AT, the milliseconds of STEP_SLEEP */
    int renames, closes;  /* made so far */
    long long first_open; /* clock_us() at the first fopen, 0 before it */
    /* Flushes of files and folders so far, and the renames that came after
       a file's flush since the rename before, or that a folder's flush
       followed before the next rename or the end. */
    int file_flushes, folder_flushes, file_flushes_seen, folder_flushes_seen;
    int flushed_before, folder_flushed_after;
    char held[NAME_SIZE], released[NAME_SIZE];
} step;

static void die(void)
{
    fflush(stderr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), CHILD_KILLED);
#else
    raise(SIGKILL);
#endif
}

/* Whether a folder was flushed since the last rename. */
static void folder_flush_check(void)
{
    if (step.renames > 0 && step.folder_flushes > step.folder_flushes_seen)
        step.folder_flushed_after++;
    step.folder_flushes_seen = step.folder_flushes;
}

static void step_before_rename(void)
{
    folder_flush_check();
    if (step.file_flushes > step.file_flushes_seen)
        step.flushed_before++;
    step.file_flushes_seen = step.file_flushes;
    int number = ++step.renames;
    if (step.kind == STEP_BEFORE && number == step.number)
        die();
    if (step.kind == STEP_RELEASE && number == 1)
        marker_wait(step.held, 2000);
}

static void step_after_rename(void)
{
    int number = step.renames;
    if (step.kind == STEP_AFTER && number == step.number)
        die();
    if (step.kind == STEP_HOLD && number == 1) {
        marker_make(step.held);
        marker_wait(step.released, 2000);
    }
    if (step.kind == STEP_RELEASE && number == 2)
        marker_make(step.released);
    if (step.kind == STEP_SLEEP && number == 1) {
        marker_make(step.held);
        sleep_ms((int)step.number);
    }
}

static void step_close(void)
{
    if (++step.closes == step.number && step.kind == STEP_CLOSE)
        die();
}

#ifdef _WIN32
static DWORD WINAPI killer(LPVOID unused)
{
    (void)unused;
    while (clock_us() - step.first_open < step.number)
        Sleep(0);
    die();
    return 0;
}

static void killer_start(void)
{
    HANDLE thread = CreateThread(NULL, 0, killer, NULL, 0, NULL);
    if (thread != NULL)
        CloseHandle(thread);
}
#else
static void *killer(void *unused)
{
    long long left = step.number - (clock_us() - step.first_open);
    if (left > 0) {
        struct timespec pause = {(time_t)(left / 1000000), (long)(left % 1000000) * 1000L};
        nanosleep(&pause, NULL);
    }
    die();
    return unused;
}

static void killer_start(void)
{
    pthread_t thread;
    if (pthread_create(&thread, NULL, killer, NULL) == 0)
        pthread_detach(thread);
}
#endif

static void step_flush(int folder)
{
    if (folder)
        step.folder_flushes++;
    else
        step.file_flushes++;
}

static void step_open(void)
{
    if (step.kind == STEP_NONE || step.first_open != 0)
        return;
    step.first_open = clock_us();
    if (step.kind == STEP_AT)
        killer_start();
}

#ifdef _WIN32
typedef BOOL(WINAPI *move_file_function)(LPCWSTR, LPCWSTR, DWORD);
typedef int(__cdecl *fclose_function)(FILE *);
typedef FILE *(__cdecl *fopen_function)(const char *, const char *);
typedef BOOL(WINAPI *flush_function)(HANDLE);
static flush_function real_flush;
static move_file_function real_move_file;
static fclose_function real_fclose;
static fopen_function real_fopen;

static BOOL WINAPI move_file_wrapper(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    step_before_rename();
    BOOL moved = real_move_file(from, to, flags);
    step_after_rename();
    return moved;
}

static int __cdecl fclose_wrapper(FILE *file)
{
    step_close();
    return real_fclose(file);
}

static FILE *__cdecl fopen_wrapper(const char *name, const char *mode)
{
    step_open();
    return real_fopen(name, mode);
}

static BOOL WINAPI flush_wrapper(HANDLE file)
{
    step_flush(0);
    return real_flush(file);
}

/* Points the entry of module's import table for function of dll at
   replacement and writes the old entry to *original; 0, or -1 when the
   module imports no such function. */
static int import_replace(HMODULE module, const char *dll, const char *function,
                          void *replacement, void **original)
{
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *headers = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (IMAGE_IMPORT_DESCRIPTOR *d = (IMAGE_IMPORT_DESCRIPTOR *)(base + imports.VirtualAddress);
         d->Name != 0; d++) {
        if (_stricmp((const char *)(base + d->Name), dll) != 0)
            continue;
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA *entries = (IMAGE_THUNK_DATA *)(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; names++, entries++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME *name = (IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
            if (strcmp((const char *)name->Name, function) != 0)
                continue;
            DWORD protection;
            VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function, PAGE_READWRITE,
                           &protection);
            *original = (void *)entries->u1.Function;
            entries->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&entries->u1.Function, sizeof entries->u1.Function, protection,
                           &protection);
            return 0;
        }
    }
    return -1;
}

static int wrappers_install(void)
{
    HMODULE library = GetModuleHandleA("barsvm.dll");
    if (library == NULL ||
        import_replace(library, "kernel32.dll", "MoveFileExW", (void *)move_file_wrapper,
                       (void **)&real_move_file) != 0 ||
        import_replace(library, "msvcrt.dll", "fclose", (void *)fclose_wrapper,
                       (void **)&real_fclose) != 0 ||
        import_replace(library, "msvcrt.dll", "fopen", (void *)fopen_wrapper,
                       (void **)&real_fopen) != 0 ||
        import_replace(library, "kernel32.dll", "FlushFileBuffers", (void *)flush_wrapper,
                       (void **)&real_flush) != 0)
        return -1;
    return 0;
}
#else
/* The library's calls come here, as this program's own definitions come
   before the C library's; the program itself makes none of them while a
   step is armed. */
int rename(const char *from, const char *to)
{
    static int (*real_rename)(const char *, const char *);
    if (real_rename == NULL)
        *(void **)&real_rename = dlsym(RTLD_NEXT, "rename");
    step_before_rename();
    int result = real_rename(from, to);
    step_after_rename();
    return result;
}

int fclose(FILE *file)
{
    static int (*real_fclose)(FILE *);
    if (real_fclose == NULL)
        *(void **)&real_fclose = dlsym(RTLD_NEXT, "fclose");
    step_close();
    return real_fclose(file);
}

FILE *fopen(const char *name, const char *mode)
{
    static FILE *(*real_fopen)(const char *, const char *);
    if (real_fopen == NULL)
        *(void **)&real_fopen = dlsym(RTLD_NEXT, "fopen");
    step_open();
    return real_fopen(name, mode);
}

int fsync(int descriptor)
{
    static int (*real_fsync)(int);
    if (real_fsync == NULL)
        *(void **)&real_fsync = dlsym(RTLD_NEXT, "fsync");
    struct stat status;
    step_flush(fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode));
    return real_fsync(descriptor);
}

static int wrappers_install(void)
{
    return 0;
}
#endif

#ifdef _WIN32
static void folder_make(const char *name)
{
    _mkdir(name);
}
#else
static void folder_make(const char *name)
{
    mkdir(name, 0777);
}
#endif

/* ------------------------------------------------------------------------
   Temporary files in a folder (process_counts.h): removed, and made stale. */

static void file_remove(const char *name)
{
    remove(name);
}

/* Two days old, as the file of a process killed long ago. */
static void make_stale(const char *name)
{
    struct utimbuf times;
    times.actime = times.modtime = time(NULL) - 2 * 24 * 3600;
    utime(name, &times);
}

/* ------------------------------------------------------------------------
   Predictions checked against those of the two models. */

static double expected[MODELS][PREDICTIONS];

/* The predictions of each model, from a base name of this process's own. */
static int expected_make(const char *folder, const char *stem)
{
    char own[NAME_SIZE];
    name_make(own, folder, stem);
    for (int which = 0; which < MODELS; which++)
        if (model_run(own, BARSVM_TRAIN_AND_PREDICT, which, expected[which]) != 0) {
            fprintf(stderr, "the reference run of model %d failed\n", which);
            return -1;
        }
    if (memcmp(expected[0], expected[1], sizeof expected[0]) == 0) {
        fprintf(stderr, "the two models predict alike, so a mix would not show\n");
        return -1;
    }
    return 0;
}

struct tally {
    long predictions, failed, mixed;
};

/* One prediction from the shared pair, counted. */
static void predict_once(const char *shared, struct tally *tally)
{
    double predictions[PREDICTIONS];
    tally->predictions++;
    if (model_run(shared, BARSVM_PREDICT, 0, predictions) != 0) {
        tally->failed++;
        return;
    }
    if (memcmp(predictions, expected[0], sizeof predictions) != 0 &&
        memcmp(predictions, expected[1], sizeof predictions) != 0)
        tally->mixed++;
}

static int tally_report(const char *what, const struct tally *tally)
{
    fprintf(stderr, "%s under scaling %d: %ld predictions, %ld failed, %ld of no model\n", what,
            model_scaling_method, tally->predictions, tally->failed, tally->mixed);
    return tally->predictions > 0 && tally->failed == 0 && tally->mixed == 0 ? 0 : 1;
}

/* ------------------------------------------------------------------------
   The children. */

/* Trains model which once with the step of its name armed; returns 0 when
   the training returned 0, 3 when the wrappers could not be installed. */
static int save_with_step(const char *folder, int which, const char *name)
{
    if (strcmp(name, "count") == 0)
        step.kind = STEP_COUNT;
    else if (strncmp(name, "close-", 6) == 0)
        step.kind = STEP_CLOSE, step.number = atol(name + 6);
    else if (strncmp(name, "before-", 7) == 0)
        step.kind = STEP_BEFORE, step.number = atol(name + 7);
    else if (strncmp(name, "after-", 6) == 0)
        step.kind = STEP_AFTER, step.number = atol(name + 6);
    else if (strncmp(name, "at-", 3) == 0)
        step.kind = STEP_AT, step.number = atol(name + 3);
    else if (strcmp(name, "hold") == 0)
        step.kind = STEP_HOLD;
    else if (strcmp(name, "release") == 0)
        step.kind = STEP_RELEASE;
    else if (strncmp(name, "sleep-", 6) == 0)
        step.kind = STEP_SLEEP, step.number = atol(name + 6);
    else
        return 2;
    name_make(step.held, folder, "held");
    name_make(step.released, folder, "released");
    if (wrappers_install() != 0) {
        fprintf(stderr, "the wrappers of the library's calls could not be installed\n");
        return 3;
    }
    char shared[NAME_SIZE];
    name_make(shared, folder, "shared");
    /* The program's own fopen and fclose below are not counted. */
    step.closes = step.renames = 0;
    int result = model_run(shared, BARSVM_TRAIN, which, NULL);
    long long elapsed = clock_us() - step.first_open;
    folder_flush_check();
    int closes = step.closes, renames = step.renames;
    if (step.kind == STEP_COUNT) {
        step.kind = STEP_NONE;
        char counts_name[NAME_SIZE];
        name_make(counts_name, folder, "steps");
        FILE *counts = fopen(counts_name, "w");
        if (counts == NULL)
            return 1;
        fprintf(counts, "%d %d %lld %d %d\n", closes, renames,
                step.first_open == 0 ? 0 : elapsed, step.flushed_before,
                step.folder_flushed_after);
        fclose(counts);
    }
    return result == 0 ? 0 : 1;
}

/* ------------------------------------------------------------------------
   The three forms. */

/* The steps of a save of model 1 over model 0: its fcloses and renames,
   and the microseconds from its first fopen to its end. */
struct save_steps {
    int closes, renames;
    long long micros;
    int flushed_before, folder_flushed_after;
};

static int save_steps_count(const char *folder, struct save_steps *steps)
{
    char shared[NAME_SIZE], arguments[NAME_SIZE + 64], counts_name[NAME_SIZE];
    name_make(shared, folder, "shared");
    name_make(counts_name, folder, "steps");
    snprintf(arguments, sizeof arguments, "--save %s %d 1 count", folder, model_scaling_method);
    child counter;
    if (model_run(shared, BARSVM_TRAIN, 0, NULL) != 0 || child_start(&counter, arguments) != 0 ||
        child_wait(counter) != 0) {
        fprintf(stderr, "the counted save failed\n");
        return -1;
    }
    FILE *counts = fopen(counts_name, "r");
    int read = counts == NULL ? 0
                              : fscanf(counts, "%d %d %lld %d %d", &steps->closes,
                                       &steps->renames, &steps->micros, &steps->flushed_before,
                                       &steps->folder_flushed_after);
    if (counts != NULL)
        fclose(counts);
    if (read != 5 || steps->closes < 2 || steps->renames < 2 || steps->micros <= 0) {
        fprintf(stderr, "the counted save made no fclose, rename or time to kill in\n");
        return -1;
    }
    fprintf(stderr, "the save: %d fcloses, %d renames, %lld microseconds; %d renames after a "
                    "file's flush, %d followed by a folder's\n",
            steps->closes, steps->renames, steps->micros, steps->flushed_before,
            steps->folder_flushed_after);
    /* A power loss then leaves the old file or the new one whole under
       each name. */
#ifdef _WIN32
    const int folder_flushes = 0; /* Windows has no flush of a folder */
#else
    const int folder_flushes = steps->renames;
#endif
    if (steps->flushed_before != steps->renames || steps->folder_flushed_after != folder_flushes) {
        fprintf(stderr, "the save renamed a file that it had not flushed, or did not flush "
                        "the folder after the rename\n");
        return -1;
    }
    return 0;
}

static long file_size(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return -1;
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fclose(file);
    return size;
}

/* The sizes of the new model's ".mod" and ".scl" whole, and the
   temporary files that temp_measure has seen of another size: files whose
   writing a kill cut short. */
static long whole_sizes[2];
static int temp_partial;
static void temp_measure(const char *name)
{
    long size = file_size(name);
    temp_partial += size != whole_sizes[0] && size != whole_sizes[1];
}

/* Evenly spaced instants of a save, so that some land in the middle of
   each file's writing. */
enum { TIMED_KILLS = 40 };

/* Writes the step of kill number s (from 0) to name: each fclose, then
   before and after each rename, then the timed instants, each in the middle
   of its share of the save.  Returns 1 for a timed one. */
static int kill_step_name(char *name, size_t size, int s, const struct save_steps *counted)
{
    if (s < counted->closes) {
        snprintf(name, size, "close-%d", s + 1);
        return 0;
    }
    s -= counted->closes;
    if (s < 2 * counted->renames) {
        snprintf(name, size, "%s-%d", s % 2 ? "after" : "before", s / 2 + 1);
        return 0;
    }
    s -= 2 * counted->renames;
    snprintf(name, size, "at-%lld", counted->micros * (2 * s + 1) / (2 * TIMED_KILLS));
    return 1;
}

static int kills(const char *folder)
{
    if (expected_make(folder, "reference") != 0)
        return 1;
    char shared[NAME_SIZE];
    name_make(shared, folder, "shared");
    /* Only the temporary files of these kills are counted. */
    temp_files(folder, file_remove);
    struct save_steps counted;
    if (save_steps_count(folder, &counted) != 0)
        return 1;
    char file_name[NAME_SIZE];
    name_make(file_name, folder, "shared.mod");
    whole_sizes[0] = file_size(file_name);
    name_make(file_name, folder, "shared.scl");
    whole_sizes[1] = file_size(file_name);
    const int total = counted.closes + 2 * counted.renames + TIMED_KILLS;
    struct tally tally = {0, 0, 0};
    int result = 0, not_killed = 0, partial = 0, stale_left = 0;
    for (int s = 0; s < total; s++) {
        char name[32];
        const int timed = kill_step_name(name, sizeof name, s, &counted);
        /* The pair of model 0 in place, by a training that removes the
           temporary files of the last kill, made stale; then model 1
           killed in its save. */
        temp_files(folder, make_stale);
        if (model_run(shared, BARSVM_TRAIN, 0, NULL) != 0) {
            fprintf(stderr, "the first model could not be made\n");
            return 1;
        }
        stale_left += temp_files(folder, NULL);
        char arguments[NAME_SIZE + 64];
        snprintf(arguments, sizeof arguments, "--save %s %d 1 %s", folder, model_scaling_method,
                 name);
        child killed;
        if (child_start(&killed, arguments) != 0) {
            fprintf(stderr, "could not start a child process\n");
            return 1;
        }
        int status = child_wait(killed);
        /* A timed kill may come after the save's end. */
        if (status != CHILD_KILLED && !(timed && status == 0)) {
            fprintf(stderr, "the save was not killed at step %s (exit %d)\n", name, status);
            result = 1;
        }
        not_killed += status == 0;
        temp_partial = 0;
        int temps = temp_files(folder, temp_measure);
        partial += temp_partial > 0;
        long failed = tally.failed + tally.mixed;
        predict_once(shared, &tally);
        fprintf(stderr, "killed at step %s: %d temporary files, %d of them cut short, the "
                        "prediction %s\n",
                name, temps, temp_partial,
                tally.failed + tally.mixed == failed ? "succeeded" : "failed");
    }
    fprintf(stderr, "kills: %d, %d of them in the middle of writing a file, %d timed ones came "
                    "after the save\n",
            total - not_killed, partial, not_killed);
    if (partial == 0) {
        fprintf(stderr, "no kill came in the middle of writing a file\n");
        result = 1;
    }
    result |= tally_report("kills", &tally);
    temp_files(folder, make_stale);
    if (model_run(shared, BARSVM_TRAIN, 0, NULL) != 0) {
        fprintf(stderr, "the training after the kills failed\n");
        return 1;
    }
    stale_left += temp_files(folder, NULL);
    fprintf(stderr, "stale temporary files of the kills left after the next training: %d\n",
            stale_left);
    return result | (stale_left != 0);
}

static int race(const char *folder, int rounds)
{
    if (expected_make(folder, "reference") != 0)
        return 1;
    char shared[NAME_SIZE], held[NAME_SIZE], released[NAME_SIZE];
    name_make(shared, folder, "shared");
    name_make(held, folder, "held");
    name_make(released, folder, "released");
    struct tally tally = {0, 0, 0};
    int result = 0;
    for (int round = 0; round < rounds; round++) {
        remove(held);
        remove(released);
        child savers[MODELS];
        int started = 0;
        for (int which = 0; which < MODELS; which++) {
            char arguments[NAME_SIZE + 64];
            snprintf(arguments, sizeof arguments, "--save %s %d %d %s", folder,
                     model_scaling_method, which, which == 0 ? "hold" : "release");
            if (child_start(&savers[started], arguments) != 0) {
                fprintf(stderr, "could not start a child process\n");
                result = 1;
                break;
            }
            started++;
        }
        for (int i = 0; i < started; i++)
            if (child_wait(savers[i]) != 0) {
                fprintf(stderr, "a training of round %d failed\n", round);
                result = 1;
            }
        predict_once(shared, &tally);
    }
    return result | tally_report("race", &tally);
}

/* What a call waits for another process's lock, as barsvm.h says. */
enum { LOCK_WAIT_MS = 5000 };

static int held(const char *folder)
{
    if (expected_make(folder, "reference") != 0)
        return 1;
    char shared[NAME_SIZE], held_marker[NAME_SIZE], arguments[NAME_SIZE + 64];
    name_make(shared, folder, "shared");
    name_make(held_marker, folder, "held");
    remove(held_marker);
    if (model_run(shared, BARSVM_TRAIN, 0, NULL) != 0) {
        fprintf(stderr, "the first training failed\n");
        return 1;
    }
    snprintf(arguments, sizeof arguments, "--save %s %d 1 sleep-%d", folder, model_scaling_method,
             LOCK_WAIT_MS + 4000);
    child sleeper;
    if (child_start(&sleeper, arguments) != 0) {
        fprintf(stderr, "could not start a child process\n");
        return 1;
    }
    marker_wait(held_marker, 60000);
    int result = 0;
    if (!file_present(held_marker)) {
        fprintf(stderr, "the sleeping training did not reach its lock\n");
        result = 1;
    }
    double predictions[PREDICTIONS];
    long long start = clock_us();
    int predicted = model_run(shared, BARSVM_PREDICT, 0, predictions);
    long long waited_ms = (clock_us() - start) / 1000;
    fprintf(stderr, "a prediction beside the sleeping training returned %d after %lld ms\n",
            predicted, waited_ms);
    if (predicted != -1 || waited_ms < LOCK_WAIT_MS - 100 || waited_ms > LOCK_WAIT_MS + 3000)
        result = 1;
    if (child_wait(sleeper) != 0) {
        fprintf(stderr, "the sleeping training failed\n");
        result = 1;
    }
    struct tally tally = {0, 0, 0};
    predict_once(shared, &tally);
    return result | tally_report("held", &tally);
}

int main(int argc, char **argv)
{
    model_bars_make();
    child_program_set(argv[0]);
    if (argc >= 4)
        model_scaling_method = atoi(argv[3]);
    if (argc == 4 && strcmp(argv[1], "kills") == 0) {
        folder_make(argv[2]);
        return kills(argv[2]);
    }
    if (argc == 4 && strcmp(argv[1], "held") == 0) {
        folder_make(argv[2]);
        return held(argv[2]);
    }
    if (argc == 5 && strcmp(argv[1], "race") == 0) {
        folder_make(argv[2]);
        return race(argv[2], atoi(argv[4]));
    }
    if (argc == 6 && strcmp(argv[1], "--save") == 0)
        return save_with_step(argv[2], atoi(argv[4]), argv[5]);
    fprintf(stderr, "usage: model_pair_runs kills|race|held FOLDER METHOD [ROUNDS]\n");
    return 2;
}
