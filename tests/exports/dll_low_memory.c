/*
 * barsvm.dll with the process's address space nearly used up, as in a host
 * that has little memory left: training and prediction runs on 10,000 bars,
 * whose kernel cache libsvm cannot get, must fail with "Not enough memory"
 * (or complete) without taking the process down, leave the earlier model as
 * it was, and leave the DLL sound for the next run once memory is back.
 * Then a thread that has never called the DLL makes its first gFileRead
 * and a training with the heap used up as well: whatever the DLL keeps per
 * thread is allocated there, and must fail the calls cleanly (an empty
 * text with nothing read, -1), not abort the process.
 *
 * usage: dll_low_memory FOLDER
 */
#include "barsvm.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { BARS = 10000, PREDICTIONS = 200 - 2, RESERVE_BLOCK = 1 << 20 };

static double stamp[BARS], entry[BARS], low[BARS], high[BARS], series[9][BARS];
static double predictions[PREDICTIONS];

/* A random walk from a fixed linear congruential sequence. */
static void bars_make(void)
{
    unsigned long state = 12345;
    double price = 1.3;
    for (int i = BARS - 1; i >= 0; i--) {
        state = state * 1103515245UL + 12345UL;
        double step = ((double)((state >> 8) % 2001) - 1000.0) * 0.0000004;
        price += step;
        stamp[i] = i;
        entry[i] = price;
        low[i] = price - 0.0003;
        high[i] = price + 0.0003;
        for (int s = 0; s < 9; s++)
            series[s][i] = price + (s - 4) * step;
    }
}

static int run(const char *base_name, int run_mode)
{
    return Example5(stamp, entry, low, high, series[0], series[1], series[2], series[3],
                    series[4], series[5], series[6], series[7], series[8], BARS,
                    PREDICTIONS + 2, 10, 8, 8, 0.0001, 2, base_name, 1.0, 0.0, predictions,
                    0, 1, run_mode, 0);
}

static char *file_read(const char *name, long *length)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return NULL;
    fseek(file, 0, SEEK_END);
    *length = ftell(file);
    rewind(file);
    char *bytes = malloc((size_t)*length + 1);
    if (bytes != NULL && fread(bytes, 1, (size_t)*length, file) != (size_t)*length) {
        free(bytes);
        bytes = NULL;
    }
    fclose(file);
    return bytes;
}

/* Reserves address space a megabyte at a time until none is left, then
   gives back `left` megabytes.  Returns the number of blocks held. */
static int address_space_fill(void **blocks, int capacity, int left)
{
    int count = 0;
    while (count < capacity) {
        void *block = VirtualAlloc(NULL, RESERVE_BLOCK, MEM_RESERVE, PAGE_NOACCESS);
        if (block == NULL)
            break;
        blocks[count++] = block;
    }
    for (int i = 0; i < left && count > 0; i++)
        VirtualFree(blocks[--count], 0, MEM_RELEASE);
    return count;
}

static void address_space_free(void **blocks, int count)
{
    for (int i = 0; i < count; i++)
        VirtualFree(blocks[i], 0, MEM_RELEASE);
}

/* Allocates from the heap until no block of any size is left; the blocks
   are chained through their first bytes.  Returns the chain. */
static void *heap_fill(void)
{
    static const size_t sizes[] = {1 << 20, 1 << 16, 1 << 12, 1 << 8, 16};
    void *chain = NULL;
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++)
        for (void *block; (block = malloc(sizes[i])) != NULL; chain = block)
            *(void **)block = chain;
    return chain;
}

static void heap_free(void *chain)
{
    while (chain != NULL) {
        void *next = *(void **)chain;
        free(chain);
        chain = next;
    }
}

/* A thread that has not called the DLL yet, making its calls when told. */
struct new_thread {
    HANDLE go, done;
    const char *base_name;
    int handle;
    char text[64];     /* what gFileRead returned */
    unsigned position; /* the position after it */
    int result;        /* the training's */
};

static DWORD WINAPI new_thread_main(void *argument)
{
    struct new_thread *thread = argument;
    for (int round = 0; round < 2; round++) {
        WaitForSingleObject(thread->go, INFINITE);
        gFileSeek(thread->handle, 0, 0);
        /* Copied: the thread's buffer goes with the thread. */
        snprintf(thread->text, sizeof thread->text, "%s", gFileRead(thread->handle, 60));
        thread->position = gFileSeek(thread->handle, 0, 1);
        thread->result = run(thread->base_name, BARSVM_TRAIN);
        SetEvent(thread->done);
    }
    return 0;
}

static void new_thread_round(struct new_thread *thread)
{
    SetEvent(thread->go);
    WaitForSingleObject(thread->done, INFINITE);
}

/* The new thread's calls with no memory left, then with memory back.
   Returns the number of failed checks. */
static int new_thread_check(const char *base_name, const char *read_file, void **blocks)
{
    static const char text[] = "a thread's first read";
    struct new_thread thread = {CreateEventA(NULL, FALSE, FALSE, NULL),
                                CreateEventA(NULL, FALSE, FALSE, NULL), base_name,
                                gFileOpen(read_file, 3), "", 0, 0};
    HANDLE id = NULL;
    if (thread.go == NULL || thread.done == NULL || thread.handle == -1 ||
        !gFileWrite(thread.handle, text) ||
        (id = CreateThread(NULL, 0, new_thread_main, &thread, 0, NULL)) == NULL) {
        printf("cannot set up the new thread\n");
        return 1;
    }
    int failures = 0;
    int held = address_space_fill(blocks, 4096, 0);
    void *heap = heap_fill();
    new_thread_round(&thread);
    heap_free(heap);
    address_space_free(blocks, held);
    printf("new thread, no memory: gFileRead gave \"%s\" at position %u, the training %d\n",
           thread.text, thread.position, thread.result);
    if (thread.text[0] != 0 || thread.position != 0 || thread.result != -1) {
        printf("  the first calls of a new thread with no memory did not fail cleanly\n");
        failures++;
    }
    new_thread_round(&thread);
    if (strcmp(thread.text, text) != 0 || thread.position != strlen(text) ||
        thread.result != 0) {
        printf("the new thread's calls failed once memory was back\n");
        failures++;
    }
    WaitForSingleObject(id, INFINITE);
    CloseHandle(id);
    CloseHandle(thread.go);
    CloseHandle(thread.done);
    gFileClose(thread.handle);
    return failures;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dll_low_memory FOLDER\n");
        return 2;
    }
    static char base_name[MAX_PATH], model_file[MAX_PATH], read_file[MAX_PATH];
    snprintf(base_name, sizeof base_name, "%s/low_memory", argv[1]);
    snprintf(model_file, sizeof model_file, "%s.mod", base_name);
    snprintf(read_file, sizeof read_file, "%s/read", argv[1]);
    bars_make();
    if (run(base_name, BARSVM_TRAIN) != 0) {
        fprintf(stderr, "the first training failed with all memory free\n");
        return 1;
    }
    long model_length;
    char *model = file_read(model_file, &model_length);
    if (model == NULL)
        return 1;

    static void *blocks[4096];
    static const int megabytes_left[] = {8, 16, 32, 48, 64, 80, 96};
    int failures = 0, failed_runs = 0;
    for (size_t i = 0; i < sizeof megabytes_left / sizeof megabytes_left[0]; i++) {
        int held = address_space_fill(blocks, 4096, megabytes_left[i]);
        int result = run(base_name, BARSVM_TRAIN_AND_PREDICT);
        address_space_free(blocks, held);
        long length;
        char *now = file_read(model_file, &length);
        int model_kept = now != NULL && length == model_length &&
                         memcmp(now, model, (size_t)length) == 0;
        free(now);
        printf("%d MB left: the run returned %d%s\n", megabytes_left[i], result,
               model_kept ? ", the model as it was" : "");
        if (result == -1)
            failed_runs++;
        if (result != 0 && !model_kept) {
            printf("  the failed run changed the model\n");
            failures++;
        }
    }
    /* Memory is back: the DLL must work as before. */
    int result = run(base_name, BARSVM_TRAIN_AND_PREDICT);
    long length;
    char *now = file_read(model_file, &length);
    if (result != 0 || now == NULL || length != model_length ||
        memcmp(now, model, (size_t)length) != 0) {
        printf("the run after memory came back returned %d or wrote another model\n", result);
        failures++;
    }
    if (failed_runs == 0) {
        printf("no run met the shortage, so the test tested nothing\n");
        failures++;
    }
    failures += new_thread_check(base_name, read_file, blocks);
    free(now);
    free(model);
    return failures == 0 ? 0 : 1;
}
