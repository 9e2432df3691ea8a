/*
 * barsvm.dll with the process's address space nearly used up, as in a host
 * that has little memory left: training and prediction runs on 10,000 bars,
 * whose kernel cache libsvm cannot get, must fail with "Not enough memory"
 * (or complete) without taking the process down, leave the earlier model as
 * it was, and leave the DLL sound for the next run once memory is back.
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

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dll_low_memory FOLDER\n");
        return 2;
    }
    static char base_name[MAX_PATH], model_file[MAX_PATH];
    snprintf(base_name, sizeof base_name, "%s/low_memory", argv[1]);
    snprintf(model_file, sizeof model_file, "%s.mod", base_name);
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
    free(now);
    free(model);
    return failures == 0 ? 0 : 1;
}
